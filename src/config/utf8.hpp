#pragma once
#include <string_view>

namespace config {

// True when the bytes are well-formed UTF-8: no overlong forms, no surrogate
// code points, nothing above U+10FFFF. Text the client reads from outside
// (the configuration file, environment variables) must pass this before use.
// The engine's decoder decides (engine/text/utf8.hpp).
bool is_valid_utf8(std::string_view bytes);

}  // namespace config
