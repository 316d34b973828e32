#pragma once
// Collects the records logged through engine::log while it lives; lines()
// gives them as "<level> <target>: <message>" strings (level as spdlog names
// it). The same capture serves the protocol suites, which do not link the
// engine.
#include "tests/support/protocol/log_capture.hpp"

namespace test_support {

using LogCapture = support::protocol::LogCapture;

}  // namespace test_support
