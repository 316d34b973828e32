#pragma once
// Asking the account site which client version it requires, and the verdict
// of that comparison with this build's version.
#include "src/network/http/client.hpp"
#include "src/network/http/json_body.hpp"

#include <fmt/format.h>

#include <stop_token>
#include <string>
#include <string_view>
#include <variant>

namespace network::version {

// This build's version, compared byte for byte with the site's answer.
inline constexpr std::string_view CLIENT_VERSION = "0.2.0";

// The verdict of the last check.
struct VersionCheck {
    // A check is running, or none has finished yet.
    struct Pending {
        bool operator==(const Pending&) const = default;
    };
    // The site requires exactly this build's version.
    struct Current {
        bool operator==(const Current&) const = default;
    };
    // The site requires another version; both texts as received.
    struct Outdated {
        std::string required;
        std::string download_url;
        bool operator==(const Outdated&) const = default;
    };
    // No answer, an unreadable answer, a status other than 200 or a body that
    // is not a valid ClientVersionResponse.
    struct Unreachable {
        bool operator==(const Unreachable&) const = default;
    };

    std::variant<Pending, Current, Outdated, Unreachable> verdict;

    template <class T>
    bool is() const {
        return std::holds_alternative<T>(verdict);
    }
    bool operator==(const VersionCheck&) const = default;
};

// Raised to start a new check.
struct CheckVersion {};

struct ClientVersionResponse {
    std::string version;
    std::string download_url;
};

// Strict decoder of the site's answer: both members present once as strings,
// other members ignored, nothing but whitespace after the value.
engine::Expected<ClientVersionResponse> decode_client_version_response(std::string_view body);

// Asks the site and returns the verdict (never Pending). Blocks; runs inside
// the check task only, whose stop request cuts a waiting request short.
VersionCheck request_client_version(const http::Site& site, std::stop_token stop = {});
// The same against the configured account site.
VersionCheck request_client_version();

}  // namespace network::version

// "Pending", "Current", "Unreachable", or
// "Outdated { required: "0.1.9", download_url: "https://..." }".
template <>
struct fmt::formatter<network::version::VersionCheck> : fmt::formatter<std::string_view> {
    format_context::iterator format(const network::version::VersionCheck& check, format_context& ctx) const;
};
