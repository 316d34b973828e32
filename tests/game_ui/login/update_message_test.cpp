// The update-required dialog's text and the addresses its button opens.
#include "src/game_ui/login/update_required/update_required.hpp"

#include <gtest/gtest.h>

namespace {

using namespace game_ui::login::update_required;

// The call passes just the required version and the address, so the 0.2.0 in the expected text
// comes from the client itself, and this string has to change together with it.
TEST(UpdateMessage, NamesTheRequiredVersionThisVersionAndTheDownloadPage) {
    EXPECT_EQ(update_message("0.3.0", "https://velmoran.example/download"),
              "Velmoran 0.3.0 is required; this is 0.2.0.\nDownload it from https://velmoran.example/download");
}

TEST(DownloadAddress, OnlyWebAddressesAreOpened) {
    struct Case {
        const char* url;
        bool opened;
    } cases[] = {
        {"https://velmoran.example/download", true},
        {"http://velmoran.example/download", true},
        {"HTTPS://velmoran.example/", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"ftp://velmoran.example/client.zip", false},
        {"--help", false},
        {"velmoran.example/download", false},
        {"", false},
        {"https:velmoran.example", false},
        {" https://velmoran.example", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(is_web_address(c.url), c.opened);
    }
}

}  // namespace
