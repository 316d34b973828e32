/*
 * Checks how the bodies of the site's answers are decoded into a session token, a list of
 * characters and a game token. Each decoder takes the raw text and gives either the value or an
 * error that names the record it could not read. The tests feed them tables of good and bad bodies
 * without any network. The last test covers the printed form of a character list, which has to
 * leave out the session token the list carries.
 */
#include "src/network/login/login.hpp"

#include <gtest/gtest.h>

namespace {

using namespace network::login;

// Does not check that there is an error. Where a good body is expected it stands only in the
// message of an ASSERT_TRUE, which gtest evaluates after a failure.
template <class T>
std::string error_of(const engine::Expected<T>& d) {
    return d.error();
}

TEST(AuthResponseDecode, AcceptsTheTokenAndIgnoresOtherMembers) {
    // An empty token is a value and not a missing member, so it decodes successfully. Whitespace
    // before and after the record, line breaks and tabs included, is accepted too.
    struct Case {
        const char* body;
        const char* token;
    } cases[] = {
        {R"({"session_token":"abc"})", "abc"},
        {R"({"user":7,"session_token":"abc","extra":{"x":[1,2]}})", "abc"},
        {"  \n{\"session_token\":\"\"}\t\r\n ", ""},
        // Repeated members the record does not read are ignored with it.
        {R"({"session_token":"abc","extra":1,"extra":{"a":1,"a":2}})", "abc"},
    };
    for (const auto& c : cases) {
        auto d = decode_auth_response(c.body);
        ASSERT_TRUE(d.ok()) << c.body << ": " << error_of(d);
        EXPECT_EQ(d->session_token, c.token);
    }
}

TEST(AuthResponseDecode, RejectsWhatIsNotExactlyOneRecord) {
    // A repeated session_token is refused even though a repeated "extra" passes above: repetition
    // matters only for members the record reads.
    const char* cases[] = {
        R"({})",                                          // missing
        R"({"session_token":5})",                         // wrong type
        R"({"session_token":null})",                      // wrong type
        R"({"session_token":"a","session_token":"b"})",   // given twice
        R"({"session_token":"a"} x)",                     // trailing characters
        R"({"session_token":"a"}{})",                     // a second value
        R"(["session_token"])",                           // not an object
        R"({"session_token":"a")",                        // cut short
        "",                                               // nothing
    };
    for (const char* body : cases) {
        auto d = decode_auth_response(body);
        EXPECT_NE(error_of(d).find("struct AuthResponse"), std::string::npos) << body << ": " << error_of(d);
    }
}

TEST(AuthResponseDecode, ErrorTextNeverQuotesTheBody) {
    // A broken answer may still carry a token; its error goes to the log.
    const char* cases[] = {R"({"session_token":"SECRET-TOKEN)", R"({"session_token":"SECRET-TOKEN" ,})",
                           R"({"session_token":"SECRET-TOKEN","session_token":"SECRET-TOKEN"})"};
    // Each body breaks at or after the token's text: in a string that is never closed, at a stray
    // comma, and at a repeated member. A parser message that quotes its surroundings would show
    // the token here.
    for (const char* body : cases) EXPECT_EQ(error_of(decode_auth_response(body)).find("SECRET"), std::string::npos);
}

TEST(CharacterListDecode, KeepsTheSitesOrderAndIgnoresExtraMembers) {
    // The values sit on the edges of the ranges: 65535 is the largest 16-bit level, 4294967295
    // (2^32 - 1) the largest 32-bit id, and 0 the smallest of both. The members come in a
    // different order in each record, so they must be matched by name.
    auto d = decode_character_list(R"([
        {"vocation":"Knight","level":65535,"name":"Zed","id":4294967295,"guild":"x"},
        {"id":0,"name":"Ann","level":0,"vocation":""}
    ])");
    ASSERT_TRUE(d.ok()) << error_of(d);
    std::vector<CharacterSummary> expected = {{4294967295u, "Zed", 65535, "Knight"}, {0, "Ann", 0, ""}};
    EXPECT_EQ(*d, expected);

    // A list without characters is a valid answer, not an error.
    auto empty = decode_character_list(" [ ] ");
    ASSERT_TRUE(empty.ok());
    EXPECT_TRUE(empty->empty());
}

TEST(CharacterListDecode, OneBadCharacterFailsTheWholeList) {
    // Put before each bad record, so the bad one is at index 1. This shows that the error gives
    // the position and that the good character is not returned alone.
    const std::string good = R"({"id":1,"name":"A","level":1,"vocation":"V"})";
    const char* bad[] = {
        R"({"id":1,"name":"B","level":70000,"vocation":"V"})",       // level out of range
        R"({"id":-1,"name":"B","level":1,"vocation":"V"})",          // negative id
        R"({"id":4294967296,"name":"B","level":1,"vocation":"V"})",  // id of 2^32
        R"({"id":1.5,"name":"B","level":1,"vocation":"V"})",         // not an integer
        R"({"id":"1","name":"B","level":1,"vocation":"V"})",         // wrong type
        R"({"id":1,"name":"B","level":1})",                          // missing member
        R"({"id":1,"name":"B","name":"C","level":1,"vocation":"V"})",  // given twice
        R"({"id":1,"name":null,"level":1,"vocation":"V"})",          // wrong type
        R"([1])",                                                     // not an object
    };
    for (const char* b : bad) {
        std::string body = "[" + good + "," + b + "]";
        auto d = decode_character_list(body);
        EXPECT_NE(error_of(d).find("struct CharacterSummary"), std::string::npos) << body << ": " << error_of(d);
        EXPECT_NE(error_of(d).find("at index 1"), std::string::npos) << error_of(d);
    }
    // These bodies fail as a list and not at a bad second record, so only the record's name is
    // required and no index.
    for (const char* body : {R"({"id":1})", "[] []", "[", "null"})
        EXPECT_NE(error_of(decode_character_list(body)).find("struct CharacterSummary"), std::string::npos) << body;
}

TEST(GameTokenResponseDecode, StrictLikeTheOtherAnswers) {
    auto ok = decode_game_token_response(R"({"expires":60,"auth_token":""})");
    ASSERT_TRUE(ok.ok()) << ok.error();
    EXPECT_EQ(ok->auth_token, "");
    // The last two bodies are a complete record followed by a comma, and a bare JSON string in
    // place of an object.
    for (const char* body : {R"({})", R"({"auth_token":1})", R"({"auth_token":"a","auth_token":"a"})",
                             R"({"auth_token":"a"},)", R"("a")"})
        EXPECT_NE(error_of(decode_game_token_response(body)).find("struct GameTokenResponse"), std::string::npos)
            << body;
}

TEST(CharacterListDebugForm, ListsTheCharactersAndOmitsTheToken) {
    // The token must not show, but ".." still tells the reader that something was left out, even
    // when the list is empty. Quotes inside a name are escaped, so a name cannot be mistaken for
    // the end of its field.
    CharacterList list{{{7, "Ann \"the\" Brave", 12, "Knight"}, {8, "Bo", 1, "Druid"}}, "SECRET-TOKEN"};
    EXPECT_EQ(fmt::format("{}", list),
              "CharacterList { characters: [CharacterSummary { id: 7, name: \"Ann \\\"the\\\" Brave\", level: 12, "
              "vocation: \"Knight\" }, CharacterSummary { id: 8, name: \"Bo\", level: 1, vocation: \"Druid\" }], "
              ".. }");
    EXPECT_EQ(fmt::format("{}", CharacterList{{}, "SECRET-TOKEN"}), "CharacterList { characters: [], .. }");
}

}  // namespace
