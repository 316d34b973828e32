#include "engine/log/log.hpp"
#include "src/network/login/login.hpp"

#include <nlohmann/json.hpp>

namespace network::login {

namespace {

auto logger() { return engine::log::target("velmoran_client::network::login"); }

ErrorText auth_failed() { return ErrorText{std::string(kAuthFailedText)}; }
ErrorText connect_failed() { return ErrorText{std::string(kConnectFailedText)}; }

// Why a response's body gives no record: it could not be read, or it does not
// decode.
template <class T, class Decode>
std::variant<T, std::string> body_as(const http::Response& response, Decode decode) {
    if (response.body_error) return *response.body_error;
    auto decoded = decode(response.body);
    if (auto* e = std::get_if<http::DecodeError>(&decoded)) return e->message;
    return std::get<T>(std::move(decoded));
}

}  // namespace

CharactersResult auth_and_get_characters(const http::Site& site, std::string email, std::string password,
                                         std::stop_token stop) {
    http::Client client(site.settings, std::move(stop));
    logger()->info("auth_and_get_characters");
    const std::string base = http::url_base(site.site_url);

    const std::string auth_url = base + "/api/auth";
    http::Request auth{http::Method::Post, auth_url, {{"content-type", "application/json"}}, std::nullopt};
    try {
        auth.body = nlohmann::json{{"email", email}, {"password", password}}.dump();
    } catch (const nlohmann::json::exception&) {
        logger()->error("auth request to {} failed: {}", auth_url,
                        "the e-mail address or the password is not valid UTF-8");
        return auth_failed();
    }
    auto auth_result = client.send(auth);
    if (auto* f = std::get_if<http::Failure>(&auth_result)) {
        logger()->error("auth request to {} failed: {}", auth_url, f->description);
        return auth_failed();
    }
    const auto& auth_response = std::get<http::Response>(auth_result);
    auto session = body_as<AuthResponse>(auth_response, decode_auth_response);
    if (auto* why = std::get_if<std::string>(&session)) {
        logger()->error("auth request to {} returned {}, but the body could not be read: {}", auth_url,
                        http::status_text(auth_response.status), *why);
        return auth_failed();
    }
    std::string token = std::get<AuthResponse>(std::move(session)).session_token;

    const std::string list_url = base + "/api/characters";
    auto list_result = client.send(http::Request{http::Method::Get, list_url, {{"authorization", "Bearer " + token}}, std::nullopt});
    if (auto* f = std::get_if<http::Failure>(&list_result)) {
        logger()->error("character list request to {} failed: {}", list_url, f->description);
        return auth_failed();
    }
    const auto& list_response = std::get<http::Response>(list_result);
    auto characters = body_as<std::vector<CharacterSummary>>(list_response, decode_character_list);
    if (auto* why = std::get_if<std::string>(&characters)) {
        logger()->error("character list request to {} returned {}, but the body could not be read: {}", list_url,
                        http::status_text(list_response.status), *why);
        return auth_failed();
    }

    CharacterList list{std::get<std::vector<CharacterSummary>>(std::move(characters)), std::move(token)};
    logger()->info("characters: {}", list);
    return list;
}

GameTokenResult request_game_token(const http::Site& site, std::string session_token, std::uint32_t character_id,
                                   std::stop_token stop) {
    http::Client client(site.settings, std::move(stop));
    const std::string url = fmt::format("{}/api/characters/{}/token", http::url_base(site.site_url), character_id);
    auto result = client.send(
        http::Request{http::Method::Post, url, {{"authorization", "Bearer " + session_token}}, std::nullopt});
    if (auto* f = std::get_if<http::Failure>(&result)) {
        logger()->error("Game token request failed: {}", f->description);
        return connect_failed();
    }
    const auto& response = std::get<http::Response>(result);
    auto token = body_as<GameTokenResponse>(response, decode_game_token_response);
    if (auto* why = std::get_if<std::string>(&token)) {
        logger()->error("Request game token returned {}, but the body could not be read: {}",
                        http::status_text(response.status), *why);
        return connect_failed();
    }
    return std::get<GameTokenResponse>(std::move(token)).auth_token;
}

CharactersResult auth_and_get_characters(std::string email, std::string password) {
    return auth_and_get_characters(http::configured_site(), std::move(email), std::move(password));
}

GameTokenResult request_game_token(std::string session_token, std::uint32_t character_id) {
    return request_game_token(http::configured_site(), std::move(session_token), character_id);
}

}  // namespace network::login
