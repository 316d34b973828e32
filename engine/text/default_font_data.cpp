// The bytes of the built-in default face, pulled into the library by the
// assembler so that no file is looked up at run time. The build passes the
// face's path as VELMORAN_DEFAULT_FONT_FILE and rebuilds this file when the
// face changes.
#include "engine/text/default_font.hpp"

#ifndef VELMORAN_DEFAULT_FONT_FILE
#error "VELMORAN_DEFAULT_FONT_FILE must name the default font file"
#endif

// Read-only data ("a": allocated, neither writable nor executable); the
// section is restored afterwards so the compiler's own output is unaffected.
asm(".pushsection .rodata.velmoran_default_font,\"a\"\n"
    ".balign 16\n"
    ".globl velmoran_default_font_begin\n"
    ".hidden velmoran_default_font_begin\n"
    ".type velmoran_default_font_begin, %object\n"
    "velmoran_default_font_begin:\n"
    ".incbin \"" VELMORAN_DEFAULT_FONT_FILE "\"\n"
    ".size velmoran_default_font_begin, . - velmoran_default_font_begin\n"
    ".globl velmoran_default_font_end\n"
    ".hidden velmoran_default_font_end\n"
    "velmoran_default_font_end:\n"
    ".popsection\n");

extern "C" {
__attribute__((visibility("hidden"))) extern const unsigned char velmoran_default_font_begin[];
__attribute__((visibility("hidden"))) extern const unsigned char velmoran_default_font_end[];
}

namespace engine::text {

std::span<const std::uint8_t> default_font_bytes() {
    return {velmoran_default_font_begin,
            static_cast<std::size_t>(velmoran_default_font_end - velmoran_default_font_begin)};
}

}  // namespace engine::text
