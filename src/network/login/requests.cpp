/*
 * Carries out the blocking exchanges with the account site: credentials for a session token, that
 * token for the character list, and later the same token for a game token. Each step needs the
 * result of the one before, so the first failure ends the routine. Failures are split in two: the
 * log gets the URL or the detailed reason, the caller gets one fixed text. The overloads without a
 * site fill in the configured one.
 */
#include "src/logging/target.hpp"
#include "src/network/login/login.hpp"

#include <nlohmann/json.hpp>

namespace network::login {

namespace {

auto logger() { return logging::target<"network::login">(); }

ErrorText auth_failed() { return ErrorText{std::string(kAuthFailedText)}; }
ErrorText connect_failed() { return ErrorText{std::string(kConnectFailedText)}; }

// Why a response's body gives no record: it could not be read, or it does not
// decode.
template <class T, class Decode>
engine::Expected<T> body_as(const http::Response& response, Decode decode) {
    // Checked before decoding, so that a body that was not read properly is reported as such and
    // not as malformed JSON.
    if (response.body_error) return engine::Error{*response.body_error};
    return decode(response.body);
}

}  // namespace

CharactersResult auth_and_get_characters(const http::Site& site, std::string email, std::string password,
                                         std::stop_token stop) {
    // One client serves both requests below, so a single stop token covers the whole sign-in.
    http::Client client(site.settings, std::move(stop));
    logger()->info("auth_and_get_characters");
    const std::string base = http::url_base(site.site_url);

    const std::string auth_url = base + "/api/auth";
    http::Request auth{http::Method::Post, auth_url, {{"content-type", "application/json"}}, std::nullopt};
    try {
        // The nested pairs become a JSON object with the keys "email" and "password". dump()
        // throws when a string is not valid UTF-8, and typed input can contain that. The log line
        // for this case is a fixed text that repeats nothing of the input.
        auth.body = nlohmann::json{{"email", email}, {"password", password}}.dump();
    } catch (const nlohmann::json::exception&) {
        logger()->error("auth request to {} failed: {}", auth_url,
                        "the e-mail address or the password is not valid UTF-8");
        return auth_failed();
    }
    auto auth_result = client.send(auth);
    if (!auth_result) {
        logger()->error("auth request to {} failed: {}", auth_url, auth_result.error());
        return auth_failed();
    }
    const auto& auth_response = *auth_result;
    // The outcome hangs on the body; the status goes into the log line alone.
    auto session = body_as<AuthResponse>(auth_response, decode_auth_response);
    if (!session) {
        logger()->error("auth request to {} returned {}, but the body could not be read: {}", auth_url,
                        http::status_text(auth_response.status), session.error());
        return auth_failed();
    }
    std::string token = std::move(session).value().session_token;

    const std::string list_url = base + "/api/characters";
    // The header gets a copy of the token, because the original is still needed for the returned
    // list.
    auto list_result = client.send(http::Request{http::Method::Get, list_url, {{"authorization", "Bearer " + token}}, std::nullopt});
    if (!list_result) {
        logger()->error("character list request to {} failed: {}", list_url, list_result.error());
        return auth_failed();
    }
    const auto& list_response = *list_result;
    auto characters = body_as<std::vector<CharacterSummary>>(list_response, decode_character_list);
    if (!characters) {
        logger()->error("character list request to {} returned {}, but the body could not be read: {}", list_url,
                        http::status_text(list_response.status), characters.error());
        return auth_failed();
    }

    // The token is moved last, after its use in the request header. Logging the list is possible
    // because its formatter leaves the token out.
    CharacterList list{std::move(characters).value(), std::move(token)};
    logger()->info("characters: {}", list);
    return list;
}

GameTokenResult request_game_token(const http::Site& site, std::string session_token, std::uint32_t character_id,
                                   std::stop_token stop) {
    http::Client client(site.settings, std::move(stop));
    // Character 7 gives a path ending in "/api/characters/7/token". The character is named by the
    // path alone, so the POST has no body.
    const std::string url = fmt::format("{}/api/characters/{}/token", http::url_base(site.site_url), character_id);
    auto result = client.send(
        http::Request{http::Method::Post, url, {{"authorization", "Bearer " + session_token}}, std::nullopt});
    if (!result) {
        logger()->error("Game token request failed: {}", result.error());
        return connect_failed();
    }
    const auto& response = *result;
    auto token = body_as<GameTokenResponse>(response, decode_game_token_response);
    if (!token) {
        logger()->error("Request game token returned {}, but the body could not be read: {}",
                        http::status_text(response.status), token.error());
        return connect_failed();
    }
    return std::move(token).value().auth_token;
}

// No stop token is passed on, and a default one can never be triggered: this call runs until the
// requests succeed or fail.
CharactersResult auth_and_get_characters(std::string email, std::string password) {
    return auth_and_get_characters(http::configured_site(), std::move(email), std::move(password));
}

GameTokenResult request_game_token(std::string session_token, std::uint32_t character_id) {
    return request_game_token(http::configured_site(), std::move(session_token), character_id);
}

}  // namespace network::login
