#pragma once
// Tests that need an offscreen window or renderer skip where none can be
// made. Where one must exist (the test script's runs set
// VELMORAN_REQUIRE_DRAWING=1), such a test fails instead, so that a broken
// driver set-up cannot pass every drawing test unseen:
//
//   if (!has_renderer(app)) SKIP_UNLESS_DRAWING_REQUIRED("no offscreen renderer here");
#include <gtest/gtest.h>

#include <cstdlib>
#include <string_view>

namespace engine::test {

// Whether this run must be able to draw: VELMORAN_REQUIRE_DRAWING set, and
// not to "0".
inline bool drawing_required() {
    const char* value = std::getenv("VELMORAN_REQUIRE_DRAWING");
    return value && *value && std::string_view(value) != "0";
}

}  // namespace engine::test

// Leaves the current test (or its SetUp) as skipped, or as failed where
// drawing is required; `why` says what could not be made.
#define SKIP_UNLESS_DRAWING_REQUIRED(why)                                                        \
    do {                                                                                         \
        if (::engine::test::drawing_required())                                                  \
            GTEST_FAIL() << (why) << ", and this run requires drawing (VELMORAN_REQUIRE_DRAWING)"; \
        GTEST_SKIP() << (why);                                                                   \
    } while (0)
