// The action-bar file's text: the exact writer, the strict reader (one row
// per accepted and refused input), and hotkey labels both ways.
#include "src/game_ui/action_bar/file.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

using engine::input::KeyCode;
using game_ui::action_bar::Aim;
using game_ui::action_bar::ItemAction;
using game_ui::action_bar::SpellAction;
using namespace game_ui::action_bar::file;
using Ignored = game_ui::VersionedFileError::Kind;

// Spell 12 at the target on F1 in slot 0, item 120 without aim in slot 3,
// only Ctrl+7 on slot 7.
FileSlots mixed_bar() {
    // The optional members carry the meaning here: slot 3 has no hotkey and slot 7 no action, so
    // one bar covers an action with a key, an action alone and a key alone. The first flag after
    // the key code is Ctrl, which is why Digit7 with true is written as "Ctrl+7".
    return {
        {0, {SpellAction{12, Aim::Target}, Hotkey{KeyCode::F1}}},
        {3, {ItemAction{120, std::nullopt}, std::nullopt}},
        {7, {std::nullopt, Hotkey{KeyCode::Digit7, true}}},
    };
}

// The exact text of mixed_bar(). A missing action or hotkey is left out of its slot altogether, as
// with slots 7 and 3, while a missing aim is still written as null. There is no newline after the
// last brace, so adding one to the writer would break the comparison.
const std::string kMixedText =
    "{\n"
    "  \"version\": 1,\n"
    "  \"slots\": {\n"
    "    \"0\": {\n"
    "      \"action\": {\n"
    "        \"spell\": {\n"
    "          \"id\": 12,\n"
    "          \"aim\": \"target\"\n"
    "        }\n"
    "      },\n"
    "      \"hotkey\": \"F1\"\n"
    "    },\n"
    "    \"3\": {\n"
    "      \"action\": {\n"
    "        \"item\": {\n"
    "          \"item_id\": 120,\n"
    "          \"aim\": null\n"
    "        }\n"
    "      }\n"
    "    },\n"
    "    \"7\": {\n"
    "      \"hotkey\": \"Ctrl+7\"\n"
    "    }\n"
    "  }\n"
    "}";

// Checks both directions on the same table: the writer must give the text to the byte, and the
// reader must turn that text back into equal slots.
TEST(ActionBarFileText, WriterProducesTheExactText) {
    struct Case {
        const char* name;
        FileSlots slots;
        std::string text;
    };
    // Slot 10 is listed before slot 2, yet the text has 2 first; sorting the names as strings
    // would put "10" ahead of "2". Slot 65535 has neither action nor key and still appears as {},
    // so the writer drops no record by itself. 65535 is also the highest number a slot or a spell
    // id can have in the file.
    const Case cases[] = {
        {"empty bar", {}, "{\n  \"version\": 1,\n  \"slots\": {}\n}"},
        {"spell, item and key-only slots", mixed_bar(), kMixedText},
        {"numeric slot order and every aim",
         {{10, {SpellAction{65535, Aim::Crosshair}, std::nullopt}},
          {2, {ItemAction{0, Aim::Yourself}, Hotkey{KeyCode::Numpad3, true, true, true}}},
          {65535, {}}},
         "{\n  \"version\": 1,\n  \"slots\": {\n"
         "    \"2\": {\n      \"action\": {\n        \"item\": {\n          \"item_id\": 0,\n"
         "          \"aim\": \"yourself\"\n        }\n      },\n      \"hotkey\": \"Ctrl+Shift+Alt+Num3\"\n    },\n"
         "    \"10\": {\n      \"action\": {\n        \"spell\": {\n          \"id\": 65535,\n"
         "          \"aim\": \"crosshair\"\n        }\n      }\n    },\n"
         "    \"65535\": {}\n  }\n}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(action_bar_to_json(c.slots), c.text);
        // Reads the expected text and not the writer's output, so a writer fault reported one line
        // above does not hide what the reader does.
        const auto back = parse_action_bar(c.text);
        // Has to be an ASSERT, because the next line reads through the result, which holds no
        // slots after an error. It leaves the whole test, so the remaining rows are not run. The
        // message after << is only evaluated on failure, when error() is there to be read.
        ASSERT_TRUE(back) << back.error().message();
        EXPECT_EQ(back->slots, c.slots);
    }
}

// Covers input the writer would not produce itself but the reader must still take: other layouts,
// orders and shorthands. Each row compares slots, not text.
TEST(ActionBarFileText, ReaderAcceptsTheFormsOfTheFormat) {
    // The shared result of several rows, which shows that their different spellings all mean the
    // same bar.
    const FileSlots spell_on_2 = {{2, {SpellAction{5, std::nullopt}, std::nullopt}}};
    struct Case {
        const char* name;
        std::string text;
        FileSlots slots;
    };
    // In array form the position replaces the name: [version, slots] for the file, [action,
    // hotkey] for a slot and [id, aim] for a spell. A slot array may stop early, so [] is an empty
    // slot and one element is an action without a key. A repeated slot is replaced and not merged:
    // in that row the F1 of the first "2" is gone from the result. Modifiers may repeat, so
    // "Alt+Ctrl+Ctrl+F1" is just Ctrl and Alt.
    const Case cases[] = {
        {"compact layout", R"({"version":1,"slots":{"2":{"action":{"spell":{"id":5,"aim":null}}}}})", spell_on_2},
        {"members in another order, aim omitted",
         R"({"slots":{"2":{"action":{"spell":{"id":5}}}},"version":1})", spell_on_2},
        {"unknown members at every level skipped",
         R"({"version":1,"x":[{}],"slots":{"2":{"note":1,"action":{"spell":{"id":5,"aim":null,"y":{"z":[]}}}}}})",
         spell_on_2},
        {"arrays for file, slot and action", R"([1,{"2":[{"spell":[5,null]}]}])", spell_on_2},
        {"slot array with key only", R"([1,{"2":[null,"F5"]}])", {{2, {std::nullopt, Hotkey{KeyCode::F5}}}}},
        {"empty slot array", R"([1,{"2":[]}])", {{2, {}}}},
        {"null members mean none", R"({"version":1,"slots":{"2":{"action":null,"hotkey":null}}})", {{2, {}}}},
        {"a repeated slot: the later one wins",
         R"({"version":1,"slots":{"2":{"hotkey":"F1"},"2":{"action":{"spell":{"id":5}}}}})", spell_on_2},
        {"slot names in reverse order", R"({"version":1,"slots":{"10":{"hotkey":"F2"},"2":{"hotkey":"F1"}}})",
         {{2, {std::nullopt, Hotkey{KeyCode::F1}}}, {10, {std::nullopt, Hotkey{KeyCode::F2}}}}},
        {"modifiers in any order and number", R"({"version":1,"slots":{"0":{"hotkey":"Alt+Ctrl+Ctrl+F1"}}})",
         {{0, {std::nullopt, Hotkey{KeyCode::F1, true, false, true}}}}},
        {"trailing whitespace", "{\"version\":1,\"slots\":{}} \t\r\n", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto parsed = parse_action_bar(c.text);
        ASSERT_TRUE(parsed) << parsed.error().message();
        EXPECT_EQ(parsed->slots, c.slots);
        EXPECT_EQ(parsed->version, game_ui::kFileVersion);
    }
}

// One bad value anywhere must refuse the file as a whole; no row gets a partly filled bar back.
// The rows also fix how each message starts, and those messages end up in the log.
TEST(ActionBarFileText, ReaderRefusesTheWholeFileForAnyError) {
    // These 129 arrays sit inside the file's own object, which makes 130 levels, past the limit of
    // 128. The brackets are balanced, so depth is the only thing wrong with the text.
    const std::string deep = std::string(129, '[') + std::string(129, ']');
    struct Case {
        const char* name;
        std::string text;
        std::string reason;  // the start of it
    };
    const Case cases[] = {
        {"not JSON", "{version: 1}", "malformed: parse error"},
        {"trailing text", R"({"version":1,"slots":{}} x)", "malformed: parse error"},
        {"empty text", "", "malformed: parse error"},
        {"invalid UTF-8", "{\"version\":1,\"slots\":{},\"x\":\"\xC3\x28\"}", "malformed: the file is not valid UTF-8"},
        {"nesting too deep", R"({"version":1,"slots":{},"x":)" + deep + "}", "malformed: nesting deeper than 128"},
        {"not an object", "\"bar\"", "malformed: invalid type: string \"bar\", expected struct ActionBarFile"},
        {"file array of three", "[1,{},2]", "malformed: invalid length 3, expected struct ActionBarFile with 2"},
        {"missing version", R"({"slots":{}})", "malformed: missing field `version`"},
        {"missing slots", R"({"version":1})", "malformed: missing field `slots`"},
        {"repeated version", R"({"version":1,"version":1,"slots":{}})", "malformed: duplicate field `version`"},
        {"negative version", R"({"version":-1,"slots":{}})", "malformed: invalid value: integer `-1`"},
        {"version past 32 bits", R"({"version":4294967296,"slots":{}})", "malformed: invalid value"},
        {"slots as an array", R"({"version":1,"slots":[]})", "malformed: invalid type: an array"},
        {"slot name with a sign", R"({"version":1,"slots":{"+1":{}}})", "malformed: invalid slot number \"+1\""},
        {"slot name with a leading zero", R"({"version":1,"slots":{"01":{}}})", "malformed: invalid slot number"},
        {"slot name past 65535", R"({"version":1,"slots":{"65536":{}}})", "malformed: invalid slot number"},
        {"negative slot name", R"({"version":1,"slots":{"-1":{}}})", "malformed: invalid slot number"},
        {"slot name not a number", R"({"version":1,"slots":{"a":{}}})", "malformed: invalid slot number"},
        {"repeated action", R"({"version":1,"slots":{"0":{"action":null,"action":null}}})",
         "malformed: duplicate field `action`"},
        {"repeated hotkey", R"({"version":1,"slots":{"0":{"hotkey":"F1","hotkey":"F1"}}})",
         "malformed: duplicate field `hotkey`"},
        {"slot array of three", R"([1,{"0":[null,null,null]}])", "malformed: invalid length 3, expected struct ActionSlot"},
        {"action as a bare string", R"({"version":1,"slots":{"0":{"action":"spell"}}})", "malformed: invalid type"},
        {"action with two variants", R"({"version":1,"slots":{"0":{"action":{"spell":[1,null],"item":[1,null]}}}})",
         "malformed: invalid type: an object"},
        {"unknown variant", R"({"version":1,"slots":{"0":{"action":{"rune":{"id":1}}}}})",
         "malformed: unknown variant \"rune\""},
        {"spell without id", R"({"version":1,"slots":{"0":{"action":{"spell":{"aim":null}}}}})",
         "malformed: missing field `id`"},
        {"item with the spell's id name", R"({"version":1,"slots":{"0":{"action":{"item":{"id":1}}}}})",
         "malformed: missing field `item_id`"},
        {"repeated id", R"({"version":1,"slots":{"0":{"action":{"spell":{"id":1,"id":1}}}}})",
         "malformed: duplicate field `id`"},
        {"variant array of one", R"({"version":1,"slots":{"0":{"action":{"spell":[1]}}}})",
         "malformed: invalid length 1, expected struct variant SlotAction::Spell with 2"},
        {"id past 65535", R"({"version":1,"slots":{"0":{"action":{"item":{"item_id":65536}}}}})",
         "malformed: invalid value: integer `65536`"},
        {"id as a float", R"({"version":1,"slots":{"0":{"action":{"spell":{"id":1.0}}}}})",
         "malformed: invalid type: number `1.0`"},
        {"unknown aim", R"({"version":1,"slots":{"0":{"action":{"spell":{"id":1,"aim":"Target"}}}}})",
         "malformed: unknown variant \"Target\""},
        {"modifier in lower case", R"({"version":1,"slots":{"0":{"hotkey":"ctrl+F1"}}})", "malformed: not a hotkey: \"ctrl+F1\""},
        {"label ending in a plus", R"({"version":1,"slots":{"0":{"hotkey":"Ctrl+"}}})", "malformed: not a hotkey"},
        {"key outside the table", R"({"version":1,"slots":{"0":{"hotkey":"Space"}}})", "malformed: not a hotkey"},
        {"empty label", R"({"version":1,"slots":{"0":{"hotkey":""}}})", "malformed: not a hotkey"},
        {"control character quoted escaped", "{\"version\":1,\"slots\":{\"0\":{\"hotkey\":\"\\u001b[2J\"}}}",
         "malformed: not a hotkey: \"\\u001b[2J\""},
        {"good slots do not save a bad one",
         R"({"version":1,"slots":{"0":{"hotkey":"F1"},"1":{"hotkey":"Num10"}}})", "malformed: not a hotkey"},
        {"other version", R"({"version":2,"slots":{"0":{"hotkey":"F1"}}})", "version 2, and this client reads version 1"},
        {"version 0", R"([0,{}])", "version 0, and this client reads version 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto parsed = parse_action_bar(c.text);
        ASSERT_FALSE(parsed);
        // Only the start is compared, since a message may go on with details such as a position or
        // a list of expected names.
        EXPECT_TRUE(parsed.error().message().starts_with(c.reason)) << parsed.error().message();
        // The expected kind follows from the reason and not from the row's name. "version past 32
        // bits" therefore counts as Malformed, because its number cannot be read at all, while
        // versions 2 and 0 are readable numbers of another version.
        const bool version = c.reason.starts_with("version");
        EXPECT_EQ(parsed.error().kind(), version ? Ignored::Version : Ignored::Malformed);
    }
}

// The counterpart of the "nesting too deep" row: the limit itself still has to pass, even inside
// an unknown member that is skipped.
TEST(ActionBarFileText, NestingUpToTheLimitIsRead) {
    // 127 arrays plus the enclosing object make exactly 128 levels.
    const std::string deep = std::string(127, '[') + std::string(127, ']');
    const auto parsed = parse_action_bar(R"({"version":1,"slots":{},"x":)" + deep + "}");
    EXPECT_TRUE(parsed) << parsed.error().message();
}

// Walks the key codes by number, so a key that gets a name later is tested without a new row here.
// Codes without a name are passed over, as they have no label to read back.
TEST(ActionBarFileText, EveryNamedKeyRoundTripsThroughItsFileLabel) {
    int named = 0;
    // NumpadEnter is the upper bound, so a key code placed after it would not be visited until
    // this bound is moved.
    for (auto code = 0; code <= static_cast<int>(KeyCode::NumpadEnter); ++code) {
        const auto key = static_cast<KeyCode>(code);
        const auto name = player::keyboard::key_name(key);
        if (!name) continue;
        ++named;
        // Derives the modifiers from the code to mix them across the keys: code 6 gives Ctrl and
        // Shift, code 7 none, and code 30 all three.
        const Hotkey hotkey{key, code % 2 == 0, code % 3 == 0, code % 5 == 0};
        EXPECT_EQ(player::keyboard::parse_hotkey(player::keyboard::format_hotkey(hotkey)), hotkey) << *name;
    }
    // Guards the loop against passing with nothing tested, since unnamed keys are skipped
    // silently. Adding or removing a key name means changing this number.
    EXPECT_EQ(named, 69);
    // Space has no name, so its label shows "?" in place of the key. The reader refuses the label
    // "Space" as well, as the table of refused input shows.
    EXPECT_EQ(player::keyboard::format_hotkey({KeyCode::Space, true}), "Ctrl+?");
    EXPECT_EQ(player::keyboard::format_hotkey({KeyCode::PageDown, true, true, false}), "Ctrl+Shift+PgDn");
}

}  // namespace
