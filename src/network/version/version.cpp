/*
 * Asks the account site for the version it requires and turns the outcome into a verdict. The
 * request runs first, then an unreadable body is ruled out, and only then are status and content
 * judged. Each failure on the way ends as Unreachable, so the caller gets a verdict and no error.
 */
#include "src/network/version/version.hpp"

#include "src/logging/target.hpp"

namespace network::version {

namespace {

auto logger() { return logging::target<"network::version">(); }

VersionCheck verdict_of(const http::Response& response) {
    if (response.status != 200) return {VersionCheck::Unreachable{}};
    auto decoded = decode_client_version_response(response.body);
    auto* answer = decoded ? &*decoded : nullptr;
    if (!answer) return {VersionCheck::Unreachable{}};
    // The versions are tested for equality, not order: with "0.2.0" here, an answer of "0.1.9" is
    // Outdated just as "0.3.0" is.
    if (answer->version == CLIENT_VERSION) return {VersionCheck::Current{}};
    return {VersionCheck::Outdated{std::move(answer->version), std::move(answer->download_url)}};
}

}  // namespace

VersionCheck request_client_version(const http::Site& site, std::stop_token stop) {
    http::Client client(site.settings, std::move(stop));
    const std::string url = http::url_base(site.site_url) + "/api/client-version";
    auto result = client.send(http::Request{http::Method::Get, url, {}, std::nullopt});
    if (!result) {
        logger()->error("version check against {} failed: {}", url, result.error());
        return {VersionCheck::Unreachable{}};
    }
    const auto& response = *result;
    // A response can carry a status and still lack a readable body, so this comes before the body
    // is decoded.
    if (response.body_error) {
        logger()->error("version check against {} returned {}, but the body could not be read: {}", url,
                        response.status, *response.body_error);
        return {VersionCheck::Unreachable{}};
    }
    VersionCheck check = verdict_of(response);
    logger()->info("version check: {} (this client is {})", check, CLIENT_VERSION);
    return check;
}

VersionCheck request_client_version() { return request_client_version(http::configured_site()); }

}  // namespace network::version

fmt::format_context::iterator fmt::formatter<network::version::VersionCheck>::format(
    const network::version::VersionCheck& check, format_context& ctx) const {
    using V = network::version::VersionCheck;
    return std::visit(
        [&](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            // The last branch takes Outdated, the one alternative left. A new alternative needs
            // its own branch, or it must have the two fields read there. `{:?}` quotes and escapes
            // the site's texts in the log.
            if constexpr (std::is_same_v<T, V::Pending>) return fmt::format_to(ctx.out(), "Pending");
            else if constexpr (std::is_same_v<T, V::Current>) return fmt::format_to(ctx.out(), "Current");
            else if constexpr (std::is_same_v<T, V::Unreachable>) return fmt::format_to(ctx.out(), "Unreachable");
            else
                return fmt::format_to(ctx.out(), "Outdated {{ required: {:?}, download_url: {:?} }}", v.required,
                                      v.download_url);
        },
        check.verdict);
}
