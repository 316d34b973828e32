// Feeds arbitrary bytes to the item catalogue reader as the loading task
// hands it items.json. It gives a catalogue or fails with CatalogueError (any
// other exception escapes and is reported). Every configuration it gives sits
// under its own id, carries each flag at most once, has a ground speed when
// it is ground, and names only a slot the protocol knows.
#include "src/core/assets/catalogue_json.hpp"
#include "src/shared/core/item_config.hpp"
#include "tests/fuzz/fuzz_support.hpp"

#include <algorithm>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using core::items::ItemFlag;
    using fuzz::check;
    fuzz::quiet_logs();
    try {
        const core::items::ItemConfigs items = core::items::parse_items(fuzz::text_of(data, size));
        for (const auto& [id, config] : items.table()) {
            check(config != nullptr && config->id == id);
            check(items.get(id) == config);
            for (ItemFlag flag : config->flags)
                check(std::count(config->flags.begin(), config->flags.end(), flag) == 1);
            check(!config->has(ItemFlag::IsGround) || config->ground_speed.has_value());
            if (config->slot) check(static_cast<unsigned>(*config->slot) <= 10);
        }
    } catch (const core::assets::CatalogueError& e) {
        check(*e.what() != '\0');
    }
    return 0;
}
