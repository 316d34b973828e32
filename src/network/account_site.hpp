#pragma once
// Where the account-site requests go. Normally nothing is inserted and each
// request task reads `site_url` of the client configuration on its own
// thread, verifying the site against the system's certificate store. A test
// inserts this resource first to point the requests at its own loopback site
// and CA; the client configuration has no way to set it.
#include "engine/ecs/ecs.hpp"
#include "src/network/http/client.hpp"

#include <optional>
#include <utility>

namespace network {

struct AccountSite {
    http::Site site;
};

// What a request task is given: the inserted site, if any.
inline std::optional<http::Site> chosen_site(const engine::OptRes<AccountSite>& override_site) {
    if (override_site) return override_site->site;
    return std::nullopt;
}

// Inside the task: the chosen site, else the configured one (loading the
// configuration on first use, off the frame).
inline http::Site site_or_configured(std::optional<http::Site> chosen) {
    return chosen ? std::move(*chosen) : http::configured_site();
}

}  // namespace network
