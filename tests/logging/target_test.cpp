// What a module may name as its path below the program's root. A path the
// rules refuse does not compile where a module names it; the rules are read
// here as a table.
#include "src/logging/target.hpp"

#include <gtest/gtest.h>


namespace {

TEST(ModulePath, AModuleNamesOnlyItsOwnPathBelowTheRoot) {
    const struct {
        const char* path;
        bool accepted;
    } cases[] = {
        {"config", true},
        {"player::interaction::mode", true},
        {"velmoran_clientele::shop", true},  // only the root itself is the root
        {"", false},
        {"::player", false},
        {"player::", false},
        {"velmoran_client", false},
        {"velmoran_client::player::interaction::mode", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(logging::module_path_fault(c.path) == nullptr, c.accepted) << '"' << c.path << '"';
    }
}

}  // namespace
