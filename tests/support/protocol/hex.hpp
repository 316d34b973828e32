#pragma once
// Byte strings written as hex in tests: "02 00 0C 68 69".
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace support::protocol {

// Pairs of hex digits; spaces are ignored. Throws on anything else.
std::vector<uint8_t> hex(std::string_view text);
// "02 00 0C", upper case, one space between bytes.
std::string to_hex(std::span<const uint8_t> bytes);

}  // namespace support::protocol
