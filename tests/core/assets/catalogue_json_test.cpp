// How deep a catalogue may nest: deeper documents are refused while parsing,
// before a reader walks or logs them.
#include "src/core/assets/catalogue_json.hpp"
#include "src/shared/core/item_config.hpp"
#include "src/core/sprite/catalogue.hpp"
#include "tests/core/assets/catalogue_text.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

namespace {

using catalogue_text::failure_of;
using core::assets::kMaxDocumentDepth;
using testing::HasSubstr;

// `value` wrapped in `levels - 1` arrays, so the document nests `levels` deep
// when `value` is an array or object.
std::string nested(int levels, const std::string& value = "[]") {
    return std::string(static_cast<std::size_t>(levels - 1), '[') + value +
           std::string(static_cast<std::size_t>(levels - 1), ']');
}

TEST(CatalogueDocument, NestsUpToTheLimit) {
    for (const std::string& deepest : {nested(kMaxDocumentDepth), nested(kMaxDocumentDepth, R"({"a": 1, "b": "c"})")})
        EXPECT_EQ(core::assets::parse_document(deepest), nlohmann::json::parse(deepest));
    EXPECT_THAT(failure_of([] { core::assets::parse_document(nested(kMaxDocumentDepth + 1)); }),
                HasSubstr("nests deeper than 64 levels"));
}

// Each catalogue refuses a document far too deep to walk recursively: an
// items.json entry with an unknown slot is written to the log whole, which
// used to overflow the stack.
struct DeepCase {
    const char* name;
    std::function<void(const std::string&)> parse;
    std::string before;  // the document up to the deep value
    std::string after;
    friend void PrintTo(const DeepCase& c, std::ostream* os) { *os << c.name; }
};

class DeepCatalogue : public testing::TestWithParam<DeepCase> {};

TEST_P(DeepCatalogue, IsRefusedAsTooDeep) {
    const DeepCase& c = GetParam();
    const std::string text = c.before + nested(200000) + c.after;
    EXPECT_THAT(failure_of([&] { c.parse(text); }), HasSubstr("nests deeper than 64 levels"));
}

std::string item_with(const char* extra) {
    std::string entry = catalogue_text::item(1);
    return "[" + entry.substr(0, entry.size() - 1) + extra;
}

INSTANTIATE_TEST_SUITE_P(
    Table, DeepCatalogue,
    testing::Values(DeepCase{"ItemWithUnknownSlot", [](const std::string& t) { core::items::parse_items(t); },
                             item_with(R"(, "slot": 11, "note": )"), "}]"},
                    DeepCase{"Item", [](const std::string& t) { core::items::parse_items(t); },
                             item_with(R"(, "note": )"), "}]"},
                    DeepCase{"Sprites", [](const std::string& t) { core::sprite::parse_sprites(t); },
                             R"({"outfits": [], "items": [)" + catalogue_text::group(1, "a") + ", ", "]}"},
                    DeepCase{"Sheets", [](const std::string& t) { core::sprite::parse_sheets(t); }, "[", "]"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
