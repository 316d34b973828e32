#pragma once
// The chat's own name for one of its channels: the local channel, a numbered
// server channel, or a private conversation named by the index of the other
// party's name in ChatState::private_names. It turns into the protocol's
// ChannelKey (which carries the partner's name) only when a line is sent.
#include <cstdint>

#include <fmt/format.h>

namespace game_ui::chat {

struct ChatChannelKey {
    enum class Kind : std::uint16_t { Local = 0, Channel = 1, Private = 2 };
    Kind kind = Kind::Local;
    // The server's channel id, or the private name's index; ignored for Local.
    std::uint16_t value = 0;

    static constexpr ChatChannelKey local() { return {}; }
    static constexpr ChatChannelKey channel(std::uint16_t id) { return {Kind::Channel, id}; }
    static constexpr ChatChannelKey conversation(std::uint16_t name_index) { return {Kind::Private, name_index}; }

    friend constexpr bool operator==(const ChatChannelKey& a, const ChatChannelKey& b) {
        return a.kind == b.kind && (a.kind == Kind::Local || a.value == b.value);
    }
};

}  // namespace game_ui::chat

// "Local", "Channel(7)", "Private(0)".
template <>
struct fmt::formatter<game_ui::chat::ChatChannelKey> : fmt::formatter<std::string_view> {
    template <class Ctx>
    auto format(const game_ui::chat::ChatChannelKey& k, Ctx& ctx) const {
        using Kind = game_ui::chat::ChatChannelKey::Kind;
        switch (k.kind) {
            case Kind::Local: return fmt::format_to(ctx.out(), "Local");
            case Kind::Channel: return fmt::format_to(ctx.out(), "Channel({})", k.value);
            case Kind::Private: return fmt::format_to(ctx.out(), "Private({})", k.value);
        }
        return fmt::format_to(ctx.out(), "ChatChannelKey(?)");
    }
};
