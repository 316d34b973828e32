// The decoder of the site's answer, apart from the request code so that it
// builds without the HTTP client (the fuzz build reads answers with it alone).
#include "src/network/version/version.hpp"

namespace network::version {

namespace {
constexpr std::string_view kExpectation = "struct ClientVersionResponse";
}  // namespace

engine::Expected<ClientVersionResponse> decode_client_version_response(std::string_view body) {
    return http::decode_string_record<ClientVersionResponse>(
        body, kExpectation,
        {{"version", &ClientVersionResponse::version}, {"download_url", &ClientVersionResponse::download_url}});
}

}  // namespace network::version
