/*
 * Applies the chat's events to its model. Each observer updates ChatState or ChatMode first and
 * then triggers the events that others react to, so those find the change already made. Opening a
 * channel leads to its activation; closing the viewed one activates the local channel. An append
 * stamps each line with the time and a sequence number, and reports what it stored and what it
 * trimmed.
 */
#include "src/game_ui/chat/state.hpp"

#include "src/logging/target.hpp"

#include <ctime>
#include <fmt/chrono.h>

namespace game_ui::chat::state {

namespace {

auto logger() { return logging::target<"game_ui::chat::state">(); }

char fold_ascii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Folding works byte by byte and never changes the length, so names of unequal size differ without
// a comparison.
bool same_name(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (fold_ascii(a[i]) != fold_ascii(b[i])) return false;
    return true;
}

}  // namespace

LocalTime LocalTime::now() {
    // The system clock may tick finer than sys_seconds, so the reading is cut to whole seconds
    // explicitly.
    const auto utc = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
    const std::time_t t = std::chrono::system_clock::to_time_t(utc);
    std::tm local{};
    // If the zone lookup fails, the offset stays 0 and the time reads as UTC.
    if (!localtime_r(&t, &local)) return {utc, std::chrono::seconds{0}};
    // tm_gmtoff counts seconds east of UTC, daylight saving included, so adding it to `utc` gives
    // local time.
    return {utc, std::chrono::seconds{local.tm_gmtoff}};
}

std::string LocalTime::hours_minutes() const {
    // The offset is added before the day is cut off, so the time wraps at midnight: 23:30 UTC with
    // an offset of 3600 leaves 30 minutes of day, "00:30".
    const auto local = utc + utc_offset;
    const auto minutes_of_day =
        std::chrono::floor<std::chrono::minutes>(local - std::chrono::floor<std::chrono::days>(local));
    return fmt::format("{:02}:{:02}", minutes_of_day.count() / 60, minutes_of_day.count() % 60);
}

ChatChannel local_channel() {
    ChatChannel local;
    local.name = "Local";
    local.color = kChannelColor;
    local.key = ChatChannelKey::local();
    // This flag makes on_close_channel refuse the local channel, which must stay open as the one
    // to fall back to.
    local.closable = false;
    return local;
}

ChatChannel* ChatState::find(ChatChannelKey key) {
    for (ChatChannel& c : channels)
        if (c.key == key) return &c;
    return nullptr;
}

const ChatChannel* ChatState::find(ChatChannelKey key) const {
    for (const ChatChannel& c : channels)
        if (c.key == key) return &c;
    return nullptr;
}

std::optional<std::uint16_t> ChatState::private_name_index(std::string_view name) {
    // The cast cannot lose anything: the list stops at 65,535 names, so the highest index is
    // 65,534.
    for (std::size_t i = 0; i < private_names.size(); ++i)
        if (same_name(private_names[i], name)) return static_cast<std::uint16_t>(i);
    if (private_names.size() >= kMaxPrivateNames) {
        logger()->warn("no private conversation opened: this session already met {} private names",
                       kMaxPrivateNames);
        return std::nullopt;
    }
    private_names.emplace_back(name);
    return static_cast<std::uint16_t>(private_names.size() - 1);
}

void on_open_channel(engine::Trigger<events::OpenChannel> event, engine::ResMut<ChatState> state,
                     engine::Commands commands) {
    // An open channel keeps its name, colour and flag; it is only shown.
    if (state->is_open(event->key)) {
        commands.trigger(events::ActivateChannel{event->key});
        return;
    }
    ChatChannel channel;
    channel.name = event->name;
    channel.color = event->color;
    channel.key = event->key;
    channel.closable = event->closable;
    // Stored before the activation is triggered, since on_activate_channel ignores a key that is
    // not open. ChannelOpenedUi comes last, so the tab row is rebuilt with the new channel already
    // active.
    state.edit().channels.push_back(std::move(channel));
    commands.trigger(events::ActivateChannel{event->key});
    commands.trigger(events::ChannelOpenedUi{});
}

void on_close_channel(engine::Trigger<events::CloseChannel> event, engine::ResMut<ChatState> state,
                      engine::Commands commands) {
    const ChatChannel* channel = state->find(event->key);
    if (!channel || !channel->closable) return;
    const bool was_active = state->active == event->key;
    // `channel` must not be used after this. The lines go with the channel but a partner's name
    // stays in private_names, so a reopened conversation has the same key, no lines and seq
    // starting at 0.
    std::erase_if(state.edit().channels, [&](const ChatChannel& c) { return c.key == event->key; });
    // Until this activation is handled, `active` still names the erased channel.
    if (was_active) commands.trigger(events::ActivateChannel{ChatChannelKey::local()});
    commands.trigger(events::ChannelClosedUi{});
}

void on_activate_channel(engine::Trigger<events::ActivateChannel> event, engine::ResMut<ChatState> state) {
    if (!state->is_open(event->key)) return;
    ChatState& s = state.edit();
    s.active = event->key;
    ChatChannel& channel = *s.find(event->key);
    channel.unread = false;
    channel.pinned = true;
}

void on_append_chat_message(engine::Trigger<events::AppendChatMessage> event, engine::ResMut<ChatState> state,
                            engine::Commands commands) {
    // An event without a channel stores a copy in every open channel, each under that channel's
    // own seq.
    std::vector<ChatChannelKey> targets;
    if (event->channel) {
        targets.push_back(*event->channel);
    } else {
        for (const ChatChannel& c : state->channels) targets.push_back(c.key);
    }
    for (const ChatChannelKey key : targets) {
        if (!state->is_open(key)) continue;
        ChatState& s = state.edit();
        ChatChannel& channel = *s.find(key);
        const std::uint64_t seq = channel.next_seq++;
        channel.messages.push_back(
            ChatLine{event->text, event->author, event->color, event->channel, LocalTime::now(), seq});
        // One line in and at most one out keeps the size at the limit: with 500 allowed, storing
        // seq 500 drops seq 0.
        std::optional<std::uint64_t> trimmed;
        if (channel.messages.size() > s.max_messages) {
            trimmed = channel.messages.front().seq;
            channel.messages.pop_front();
        }
        if (!(key == s.active)) channel.unread = true;
        // Both events follow the finished change, the trim first, so the panel drops the old line
        // before it adds the new one.
        if (trimmed) commands.trigger(events::MessageTrimmedUi{key, *trimmed});
        commands.trigger(events::MessageAppendedUi{key, seq});
    }
}

void on_enter_chat_mode(engine::Trigger<events::EnterChatMode>, engine::ResMut<ChatMode> mode) {
    mode.edit().typing = true;
}

void on_exit_chat_mode(engine::Trigger<events::ExitChatMode>, engine::ResMut<ChatMode> mode) {
    mode.edit().typing = false;
}

}  // namespace game_ui::chat::state
