/*
 * Reads the configured address afresh each call and applies default settings.
 */
#include "src/config/client_config.hpp"
#include "src/network/http/client.hpp"

namespace network::http {

Site configured_site() { return Site{config::client_config().site_url, Settings{}}; }

}  // namespace network::http
