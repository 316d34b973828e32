// The strict JSON reader: one value and only white space after it, every
// member kept in text order with repeats, the nesting limit, and error texts
// without the library's tag (and, on request, without any of the text).
#include "engine/json/reader.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

using engine::json::Limits;
using engine::json::read;
using engine::json::repeated_member;
using engine::json::Value;
using Kind = Value::Kind;

// Puts depth opening brackets before as many closing ones: a depth of 3 gives [[[]]], where the
// empty innermost array counts as a level.
std::string nested_arrays(std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

TEST(JsonReader, TextIsOneValueWithOnlyWhiteSpaceAround) {
    struct Case {
        const char* name;
        std::string text;
        bool ok;
    };
    // JSON's white space is space, tab, carriage return and line feed, so the first case passes
    // and the form feed fails. Trailing commas and comments are extensions that the reader
    // refuses. A bare 7 passes because the one value need not be an object or array.
    const Case cases[] = {
        {"white space of every kind around", " \t\r\n{\"a\":1} \t\r\n", true},
        {"a bare scalar", "7", true},
        {"text after the value", "{} x", false},
        {"a second value", "{}{}", false},
        {"a second value after white space", "[1] [2]", false},
        {"a form feed is not white space", "{}\f", false},
        {"a trailing comma", "[1,]", false},
        {"a comment", "{} // note", false},
        {"nothing", "", false},
        {"only white space", "  \n", false},
        {"cut short", "{\"a\":", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto value = read(c.text);
        EXPECT_EQ(value.ok(), c.ok) << value.error();
        if (!c.ok) {
            // A refusal without a reason would be useless to the caller, so the text must not be
            // empty.
            EXPECT_FALSE(value.error().empty());
        }
    }
}

TEST(JsonReader, KeepsMembersInTextOrderWithTheirRepeats) {
    const auto value = read(R"({"b":1,"a":[true,null,-2,1.50,"s"],"b":{"x":{},"x":[]}})");
    ASSERT_TRUE(value) << value.error();
    ASSERT_TRUE(value->is(Kind::Object));
    // names and items run in parallel, names[i] belonging to items[i]. The repeated "b" keeps both
    // its slots, 0 and 2.
    EXPECT_EQ(value->names, (std::vector<std::string>{"b", "a", "b"}));
    // Compares addresses, so an equal value from another slot, or a copy, would not pass.
    EXPECT_EQ(value->find("b"), &value->items[0]);  // the first of a repeated name
    EXPECT_EQ(value->find("c"), nullptr);
    // The kind tells which field holds a number: 1 is read from unsigned_number, and -2 below from
    // negative_number.
    EXPECT_EQ(value->items[0].unsigned_number, 1u);

    const Value& list = value->items[1];
    ASSERT_EQ(list.items.size(), 5u);
    EXPECT_TRUE(list.items[0].is(Kind::Boolean) && list.items[0].boolean);
    EXPECT_TRUE(list.items[1].is(Kind::Null));
    EXPECT_TRUE(list.items[2].is(Kind::Negative));
    EXPECT_EQ(list.items[2].negative_number, -2);
    EXPECT_TRUE(list.items[3].is(Kind::Float));
    // Printing the parsed number again would not give exactly two decimals by default, so the last
    // zero shows that the source spelling was kept.
    EXPECT_EQ(list.items[3].text, "1.50");  // as written, for messages
    EXPECT_EQ(list.items[4].text, "s");

    // The second "b" is a complete value too, and its own repeats of "x" survive with their
    // different kinds.
    const Value& inner = value->items[2];
    EXPECT_EQ(inner.names, (std::vector<std::string>{"x", "x"}));
    EXPECT_TRUE(inner.items[0].is(Kind::Object));
    EXPECT_TRUE(inner.items[1].is(Kind::Array));
}

// A repeat is found in whichever object it stands, however deep; which
// objects to look at is each format's choice.
TEST(JsonReader, RepeatedMembersAreFoundAtEveryDepth) {
    struct Case {
        const char* name;
        std::string text;
        // Empty means the outermost object itself.
        std::vector<std::string_view> path;  // member names down to the object looked at
        // This is the index of the later member, not of the one it repeats: id, name, id gives 2.
        std::optional<std::size_t> any;      // the repeating member among all names
        // The index still counts every member. For name, x, x, name the answer is 2 when any name
        // counts, but 3 here, because the repeated x is passed over.
        std::optional<std::size_t> listed;   // among "id" and "name" only
    };
    const Case cases[] = {
        {"top level", R"({"id":1,"name":"a","id":2})", {}, 2, 2},
        {"no repeat", R"({"id":1,"name":"a","x":2})", {}, std::nullopt, std::nullopt},
        {"an unlisted name repeated", R"({"x":1,"id":1,"x":2})", {}, 2, std::nullopt},
        {"the earliest repeat in text order", R"({"name":1,"x":0,"x":0,"name":2})", {}, 2, 3},
        {"one level down", R"({"r":{"name":1,"name":2}})", {"r"}, 1, 1},
        {"not confused by a repeat further down", R"({"r":{"id":1,"s":{"id":2}},"id":3})", {}, std::nullopt,
         std::nullopt},
        {"four levels down", R"({"a":{"b":{"c":{"d":{"id":1,"id":1}}}}})", {"a", "b", "c", "d"}, 1, 1},
        {"same name in sibling objects", R"({"r":{"id":1},"s":{"id":2}})", {"r"}, std::nullopt, std::nullopt},
    };
    const std::vector<std::string_view> listed = {"id", "name"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto document = read(c.text);
        ASSERT_TRUE(document) << document.error();
        // Points into document, which therefore has to outlive the walk. Each find goes one object
        // deeper.
        const Value* object = &*document;
        for (std::string_view name : c.path) {
            object = object->find(name);
            // A null pointer would be dereferenced on the next pass or by the checks below, so the
            // test has to stop here.
            ASSERT_NE(object, nullptr) << name;
        }
        // Looks at this object's own members and not at those inside them. In the "further down"
        // case "id" stands once at each of three levels, so nothing repeats.
        EXPECT_EQ(repeated_member(*object), c.any);
        EXPECT_EQ(repeated_member(*object, listed), c.listed);
    }
}

TEST(JsonReader, NestingLimitCountsOpenArraysAndObjects) {
    struct Case {
        const char* name;
        std::string text;
        // Zero switches the limit off.
        std::size_t max_depth;
        bool ok;
    };
    // What counts is how many arrays and objects are open at once. The object case opens five
    // inside one another and so exceeds 4, while the sibling case opens seven arrays in all but
    // never more than three at a time.
    const Case cases[] = {
        {"at the limit", nested_arrays(4), 4, true},
        {"one past it", nested_arrays(5), 4, false},
        {"objects count too", R"({"a":{"b":{"c":{"d":{}}}}})", 4, false},
        {"siblings do not add up", "[[[]],[[]],[[]]]", 3, true},
        // Deep enough to overflow the stack if building or freeing recursed.
        {"no limit", nested_arrays(1000000), 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto value = read(c.text, {.max_depth = c.max_depth});
        EXPECT_EQ(value.ok(), c.ok) << value.error();
        if (!c.ok) {
            // The message names the limit and not the depth reached: five levels against a limit
            // of 4 give "nesting deeper than 4 levels".
            EXPECT_EQ(value.error(), "nesting deeper than " + std::to_string(c.max_depth) + " levels");
        }
    }
}

TEST(JsonReader, ErrorTextsAreTheLibrarysDescriptionWithoutItsTag) {
    struct Case {
        const char* name;
        std::string text;
        // When false, the "last read" part is left out, since that is the piece of the message
        // that repeats the input.
        bool quote_text;
        std::string error;
    };
    // The wording is compared in full, so a library update that rephrases a message will fail
    // here. Columns count from 1: in "{} x" the x is column 4, and the broken string has 16
    // characters, so its missing quote is noticed at column 17.
    const Case cases[] = {
        {"text after the value", "{} x", true,
         "parse error at line 1, column 4: syntax error while parsing value - invalid literal; last read: '{} x'; "
         "expected end of input"},
        {"a second value", "{}{}", true,
         "parse error at line 1, column 3: syntax error while parsing value - unexpected '{'; expected end of input"},
        {"nothing", "", true,
         "parse error at line 1, column 1: syntax error while parsing value - unexpected end of input; expected "
         "'[', '{', or a literal"},
        {"a broken string, quoted", R"({"token":"SECRET)", true,
         "parse error at line 1, column 17: syntax error while parsing value - invalid string: missing closing "
         "quote; last read: '\"SECRET'"},
        // Where the text may hold a secret, nothing of it is echoed.
        {"a broken string, not quoted", R"({"token":"SECRET)", false,
         "parse error at line 1, column 17: syntax error while parsing value - invalid string: missing closing "
         "quote"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto value = read(c.text, {.quote_text = c.quote_text});
        // Has to end the test on success, because the next line reads an error that would not be
        // there.
        ASSERT_FALSE(value);
        EXPECT_EQ(value.error(), c.error);
    }
}

}  // namespace
