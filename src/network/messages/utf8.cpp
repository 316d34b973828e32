#include "src/network/messages/wire.hpp"

namespace network::messages {

namespace {

// Length of the well-formed UTF-8 sequence at `p`, or 0 when it is not one.
// `*maximal` receives the length of the maximal subpart (at least 1) that a
// single U+FFFD replaces when the sequence is ill-formed.
size_t sequence_length(const uint8_t* p, const uint8_t* end, size_t* maximal) {
    const uint8_t lead = p[0];
    size_t length = 0;
    uint8_t lo = 0x80, hi = 0xBF;  // the range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) lo = 0xA0;
        if (lead == 0xED) hi = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) lo = 0x90;
        if (lead == 0xF4) hi = 0x8F;
    } else {
        *maximal = 1;
        return 0;
    }
    size_t i = 1;
    for (; i < length; ++i) {
        if (p + i >= end) break;
        const uint8_t b = p[i];
        const uint8_t min = i == 1 ? lo : 0x80;
        const uint8_t max = i == 1 ? hi : 0xBF;
        if (b < min || b > max) break;
    }
    if (i == length) return length;
    *maximal = i;
    return 0;
}

}  // namespace

std::string decode_utf8_lossy(std::span<const uint8_t> bytes) {
    const uint8_t* p = bytes.data();
    const uint8_t* const end = p + bytes.size();

    // Most strings are well-formed: check first, then copy in one go.
    const uint8_t* q = p;
    while (q < end) {
        if (*q < 0x80) {
            ++q;
            continue;
        }
        size_t maximal = 0;
        size_t n = sequence_length(q, end, &maximal);
        if (n == 0) break;
        q += n;
    }
    if (q == end) return std::string(reinterpret_cast<const char*>(p), bytes.size());

    static constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
    std::string out(reinterpret_cast<const char*>(p), static_cast<size_t>(q - p));
    while (q < end) {
        if (*q < 0x80) {
            out.push_back(static_cast<char>(*q++));
            continue;
        }
        size_t maximal = 0;
        size_t n = sequence_length(q, end, &maximal);
        if (n == 0) {
            out.append(kReplacement);
            q += maximal;
        } else {
            out.append(reinterpret_cast<const char*>(q), n);
            q += n;
        }
    }
    return out;
}

}  // namespace network::messages
