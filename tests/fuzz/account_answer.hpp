#pragma once
// The promises every strict decoder of the account site's answers keeps,
// checked for the fuzz targets of those answers.
#include "src/network/http/json_body.hpp"
#include "tests/fuzz/fuzz_support.hpp"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace fuzz {

// Decodes `body` with `decode`. A record comes only from a body that is one
// valid JSON value, which is returned alongside it, read by the generic JSON
// reader for comparison. A failure's text ends with `expectation` and quotes
// no string value of the body.
template <class T, class Decode>
std::optional<std::pair<T, nlohmann::json>> decode_answer(Decode decode, std::string_view body,
                                                          std::string_view expectation) {
    auto decoded = decode(body);
    if (decoded) {
        nlohmann::json value = nlohmann::json::parse(body.begin(), body.end(), nullptr, /*allow_exceptions=*/false);
        check(!value.is_discarded());
        return std::pair<T, nlohmann::json>{std::move(decoded).value(), std::move(value)};
    }
    const std::string& error = decoded.error();
    check(error.ends_with(expectation));
    check_quotes_no_value(body, error, [&](std::string_view text) {
        return decode(text).error();
    });
    return std::nullopt;
}

// The string member `name` of a JSON object, as the generic reader has it.
inline bool string_member_is(const nlohmann::json& object, const char* name, const std::string& expected) {
    const auto it = object.find(name);
    return it != object.end() && it->is_string() && it->get_ref<const std::string&>() == expected;
}

}  // namespace fuzz
