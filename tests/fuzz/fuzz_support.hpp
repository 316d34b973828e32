#pragma once
// What the fuzz targets share. A broken promise aborts, which libFuzzer and
// the corpus replay both report with the input that caused it.
#include "engine/log/log.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace fuzz {

inline void check(bool ok) {
    if (!ok) std::abort();
}

// Readers log what they reject; millions of runs need none of it.
inline void quiet_logs() {
    static const bool quiet = [] {
        engine::log::set_level(spdlog::level::off);
        return true;
    }();
    (void)quiet;
}

inline std::string_view text_of(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// A JSON string literal as written in a text: its raw content (escapes left
// as they are), where that content starts, and whether it stands as the value
// of a member (a `:` before it and none after it).
struct Literal {
    std::size_t offset;
    std::string_view content;
    bool is_member_value;
};

// Every string literal of a JSON-like text, found by quotes and backslash
// escapes alone, so broken texts are covered too; an unclosed literal runs to
// the end.
inline std::vector<Literal> string_literals(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    std::vector<Literal> out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '"') continue;
        std::size_t before = i;
        while (before > 0 && blank(text[before - 1])) --before;
        const bool after_colon = before > 0 && text[before - 1] == ':';
        const std::size_t start = ++i;
        while (i < text.size() && text[i] != '"') i += text[i] == '\\' ? 2 : 1;
        i = std::min(i, text.size());
        std::size_t next = i + 1;
        while (next < text.size() && blank(text[next])) ++next;
        const bool before_colon = next < text.size() && text[next] == ':';
        out.push_back({start, text.substr(start, i - start), after_colon && !before_colon});
    }
    return out;
}

// Checks that the error text a decoder gives for `text` quotes none of the
// members' string values (they may be secrets): overwriting a value's content
// with other plain characters of the same length leaves the input's tokens
// and their places as they were, so the error must stay the same. Values
// written with escapes or other than printable ASCII are left alone (their
// replacement could change the tokens); `error_of` gives a text's error.
template <class ErrorOf>
void check_quotes_no_value(std::string_view text, const std::string& error, ErrorOf error_of) {
    int tried = 0;
    for (const Literal& literal : string_literals(text)) {
        const std::string_view content = literal.content;
        if (!literal.is_member_value || content.size() < 4) continue;
        if (std::any_of(content.begin(), content.end(), [](char c) { return c < 0x20 || c > 0x7E || c == '\\'; }))
            continue;
        const char filler = content.front() == 'Q' ? 'Z' : 'Q';
        std::string changed(text);
        changed.replace(literal.offset, content.size(), content.size(), filler);
        check(error_of(changed) == error);
        if (++tried == 4) break;  // enough to catch a quoting decoder, cheap enough to run often
    }
}

}  // namespace fuzz
