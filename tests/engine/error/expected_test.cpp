// The one shape of "a value or an error" and "done or an error".
#include "engine/error/expected.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using engine::BadExpectedAccess;
using engine::Error;
using engine::Expected;
using engine::Result;
using engine::Unexpected;

// Shows both conversions into Expected: an Error becomes the failure, a plain int the value. 4
// gives 2, and 3 gives "3 is odd".
Expected<int> half(int n) {
    if (n % 2 != 0) return Error{std::to_string(n) + " is odd"};
    return n / 2;
}

// The empty braces mean success, as there is no value to return.
Result check(int n) {
    if (n < 0) return Error{"negative"};
    return {};
}

TEST(Expected, ValueOrMessage) {
    // In a failing row value is a filler that is not compared.
    struct Case {
        int n;
        bool ok;
        int value;
        const char* message;
    } cases[] = {
        {4, true, 2, ""},
        {0, true, 0, ""},
        {3, false, 0, "3 is odd"},
    };
    for (const auto& c : cases) {
        const Expected<int> r = half(c.n);
        EXPECT_EQ(r.ok(), c.ok) << c.n;
        EXPECT_EQ(static_cast<bool>(r), c.ok) << c.n;
        // error() may be asked of a success too and is then empty, so one check serves all rows.
        EXPECT_EQ(r.error(), c.message) << "the message is kept; a success has none";
        if (c.ok) {
            EXPECT_EQ(*r, c.value);
        } else {
            try {
                (void)r.value();
                // Reached only if value() did not throw.
                ADD_FAILURE() << "value() of an error returned";
            } catch (const BadExpectedAccess& e) {
                EXPECT_STREQ(e.what(), c.message);
            }
        }
    }
}

TEST(Expected, VoidFormIsDoneOrMessage) {
    struct Case {
        int n;
        bool ok;
        const char* message;
    } cases[] = {{1, true, ""}, {0, true, ""}, {-1, false, "negative"}};
    // Zero is the boundary: check rejects only numbers below it.
    for (const auto& c : cases) {
        const Result r = check(c.n);
        EXPECT_EQ(r.ok(), c.ok) << c.n;
        EXPECT_EQ(r.error(), c.message) << c.n;
        if (c.ok) {
            EXPECT_NO_THROW(r.value());
        } else {
            EXPECT_THROW(r.value(), BadExpectedAccess);
        }
    }
}

TEST(Expected, MoveOnlyValueMovesOut) {
    auto make = [](bool good) -> Expected<std::unique_ptr<int>> {
        if (!good) return Error{"none"};
        return std::make_unique<int>(7);
    };
    Expected<std::unique_ptr<int>> good = make(true);
    ASSERT_TRUE(good.ok());
    EXPECT_EQ(**good, 7);
    // A unique_ptr cannot be copied, so value() is called on an rvalue to move it out.
    std::unique_ptr<int> taken = std::move(good).value();
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(*taken, 7);

    Expected<std::unique_ptr<int>> moved = make(false);
    // Moving a failed result carries its message along.
    Expected<std::unique_ptr<int>> into = std::move(moved);
    EXPECT_EQ(into.error(), "none");
}

TEST(Expected, StringValueIsNotTakenForAnError) {
    // A message error needs Error{}: a plain string is the value.
    const Expected<std::string> value = std::string("text");
    // Holds the same text as the value above; only the Error wrapper makes it a failure.
    const Expected<std::string> error = Error{"text"};
    EXPECT_TRUE(value.ok());
    EXPECT_EQ(*value, "text");
    EXPECT_FALSE(error.ok());
    EXPECT_EQ(error.error(), "text");
}

// An error type of the test's own. Its message() supplies the text of the exception that value()
// throws.
struct Coded {
    enum class Kind { Short, Bad } kind = Kind::Short;
    std::string message() const { return kind == Kind::Short ? "too short" : "bad byte"; }
};

TEST(Expected, TypedErrorKeepsItsPayload) {
    // Uses Bad because Short is the default: a payload lost on the way would show up as Short.
    const Expected<int, Coded> bad = Unexpected{Coded{Coded::Kind::Bad}};
    ASSERT_FALSE(bad.ok());
    EXPECT_EQ(bad.error().kind, Coded::Kind::Bad);
    try {
        (void)bad.value();
        ADD_FAILURE() << "value() of an error returned";
    } catch (const BadExpectedAccess& e) {
        EXPECT_STREQ(e.what(), "bad byte") << "the typed error's text";
    }
    // With no value to hold, a default-constructed void form already counts as done.
    const Expected<void, Coded> done;
    EXPECT_TRUE(done.ok());
    const Expected<int, Coded> fine = 5;
    EXPECT_EQ(fine.value(), 5);
}

}  // namespace
