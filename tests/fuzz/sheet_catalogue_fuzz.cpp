// Feeds arbitrary bytes to the sheet catalogue reader as the loading task
// hands it sheets.json. It gives a table or fails with CatalogueError (any
// other exception escapes and is reported). Every sheet it gives has a
// non-zero grid and cell size (cell lookups divide by them) and an empty
// texture slot.
#include "src/core/assets/catalogue_json.hpp"
#include "src/core/sprite/catalogue.hpp"
#include "tests/fuzz/fuzz_support.hpp"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using fuzz::check;
    fuzz::quiet_logs();
    try {
        const core::sprite::SheetTable sheets = core::sprite::parse_sheets(fuzz::text_of(data, size));
        for (const auto& [group, sheet] : sheets) {
            check(sheet.grid_size[0] >= 1 && sheet.grid_size[1] >= 1);
            check(sheet.sprite_size[0] >= 1 && sheet.sprite_size[1] >= 1);
            check(!sheet.texture_slot.filled());
        }
    } catch (const core::assets::CatalogueError& e) {
        check(*e.what() != '\0');
    }
    return 0;
}
