/*
 * Converts between bytes and spaced hex text, so that tests can write and compare frames readably.
 */
#include "tests/support/protocol/hex.hpp"

#include <fmt/format.h>

#include <stdexcept>

namespace support::protocol {

namespace {
int digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    throw std::invalid_argument(fmt::format("not a hex digit: '{}'", c));
}
}  // namespace

std::vector<uint8_t> hex(std::string_view text) {
    std::vector<uint8_t> out;
    // The waiting first digit of a pair, or -1 for none, as 0 is a valid digit. "0C" gives 0 * 16
    // + 12 = 12.
    int high = -1;
    for (char c : text) {
        if (c == ' ') continue;
        if (high < 0) {
            high = digit(c);
        } else {
            out.push_back(static_cast<uint8_t>(high * 16 + digit(c)));
            high = -1;
        }
    }
    // "02 0" ends with a digit waiting and throws; empty text gives no bytes.
    if (high >= 0) throw std::invalid_argument("odd number of hex digits");
    return out;
}

std::string to_hex(std::span<const uint8_t> bytes) {
    std::string out;
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (i > 0) out += ' ';
        out += fmt::format("{:02X}", bytes[i]);
    }
    return out;
}

}  // namespace support::protocol
