/*
 * Lets a test drive the chat logic with events and compare what follows as plain lines of text.
 * Observers turn each recorded event into a line through the matching describe() and append it to
 * a log they share. trigger() empties that log, raises one event and returns the lines it led to,
 * while given(), with open() and append() built on it, prepares a state and leaves the log empty.
 * What is not an event is read from ChatState after the call.
 */
#pragma once
// The chat plugin alone, in an app with no window: events go in through the
// world, and every chat event, sent client message and shown floating text
// is written to one log in the order it was triggered (the recorders are
// registered before the plugin, so an event is logged before the observers
// it sets off).
#include "src/game_ui/assets/assets.hpp"
#include "src/game_ui/chat/events.hpp"
#include "src/game_ui/chat/plugin.hpp"
#include "src/game_ui/chat/state.hpp"
#include "src/network/events/events.hpp"
#include "src/network/messages/client_message.hpp"
#include "src/network/systems/systems.hpp"

#include "engine/app/app.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace chat_test {

namespace ev = game_ui::chat::events;
using game_ui::chat::ChatChannelKey;
using game_ui::chat::state::ChatChannel;
using game_ui::chat::state::ChatMode;
using game_ui::chat::state::ChatState;

// Declared inline so that the test files including this header share one definition.
inline const ChatChannelKey kLocal = ChatChannelKey::local();
inline ChatChannelKey channel(std::uint16_t id) { return ChatChannelKey::channel(id); }
inline ChatChannelKey conversation(std::uint16_t i) { return ChatChannelKey::conversation(i); }

// How the log writes each event.
inline std::string describe(const ev::OpenChannel& e) { return fmt::format("OpenChannel({})", e.key); }
inline std::string describe(const ev::CloseChannel& e) { return fmt::format("CloseChannel({})", e.key); }
inline std::string describe(const ev::ActivateChannel& e) { return fmt::format("ActivateChannel({})", e.key); }
// An append without a channel is written as "all". The message text is left out, so a test that
// cares about it has to look in the state.
inline std::string describe(const ev::AppendChatMessage& e) {
    return e.channel ? fmt::format("Append({})", *e.channel) : std::string("Append(all)");
}
inline std::string describe(const ev::ChannelOpenedUi&) { return "ChannelOpenedUi"; }
inline std::string describe(const ev::ChannelClosedUi&) { return "ChannelClosedUi"; }
// The sequence number tells messages of one channel apart, so a log can show which one was added
// or trimmed.
inline std::string describe(const ev::MessageAppendedUi& e) {
    return fmt::format("MessageAppendedUi({}, {})", e.channel, e.seq);
}
inline std::string describe(const ev::MessageTrimmedUi& e) {
    return fmt::format("MessageTrimmedUi({}, {})", e.channel, e.seq);
}
inline std::string describe(const ev::EnterChatMode&) { return "EnterChatMode"; }
inline std::string describe(const ev::ExitChatMode&) { return "ExitChatMode"; }
inline std::string describe(const ev::SubmitChatInput& e) { return fmt::format("SubmitChatInput({})", e.text); }
// Kept apart from describe() so that a test can build the expected line from a message alone; both
// give the same text.
inline std::string sent(const network::messages::ClientMessage& m) { return fmt::format("Send({})", m); }
inline std::string describe(const network::systems::SendMessage& e) { return sent(e.message); }
// A text without a speaker is written with a question mark, as in "Speech(?: Hello)".
inline std::string describe(const network::events::ShowFloatingText& e) {
    return fmt::format("Speech({}: {})", e.speaker.value_or("?"), e.text);
}

class ChatModel {
public:
    ChatModel() {
        // The resource is put in with its default handles, before the plugin is added, as nothing
        // here loads files.
        app.insert_resource(game_ui::assets::GameUiAssets{});
        // An event type shows up in the log only if it has a line here and a describe() overload;
        // others pass unseen.
        record<ev::OpenChannel>();
        record<ev::CloseChannel>();
        record<ev::ActivateChannel>();
        record<ev::AppendChatMessage>();
        record<ev::ChannelOpenedUi>();
        record<ev::ChannelClosedUi>();
        record<ev::MessageAppendedUi>();
        record<ev::MessageTrimmedUi>();
        record<ev::EnterChatMode>();
        record<ev::ExitChatMode>();
        record<ev::SubmitChatInput>();
        record<network::systems::SendMessage>();
        record<network::events::ShowFloatingText>();
        app.add_plugin(game_ui::chat::ChatPlugin{});
    }

    template <class E>
    std::vector<std::string> trigger(const E& event) {
        // Clearing first leaves out anything logged earlier. No frame is run, so the result holds
        // what the observers set off within this one call.
        log_->clear();
        app.world().trigger(event);
        return *log_;
    }
    // Triggers without keeping the log.
    template <class E>
    void given(const E& event) {
        app.world().trigger(event);
        // Cleared afterwards, so the preparation leaves no trace in the log.
        log_->clear();
    }
    void open(ChatChannelKey key, std::string name) {
        given(ev::OpenChannel{std::move(name), game_ui::chat::state::kChannelColor, key, true});
    }
    void append(ChatChannelKey key, std::string text) { given(ev::AppendChatMessage{std::move(text), {}, {}, key}); }

    const ChatState& state() { return *app.world().resource<ChatState>(); }
    // Look the channel up again after each further event, since events may add or remove channels.
    const ChatChannel* find(ChatChannelKey key) { return state().find(key); }
    std::vector<std::string> tab_names() {
        std::vector<std::string> out;
        for (const auto& c : state().channels) out.push_back(c.name);
        return out;
    }

    engine::App app;

private:
    template <class E>
    void record() {
        // The observer keeps its own share of the log. log_ is destroyed before app, so a plain
        // reference to it would be left dangling while the observers still exist.
        app.add_observer([log = log_](engine::Trigger<E> t) { log->push_back(describe(*t)); });
    }
    // Set up before the constructor's body runs, which is where record() first copies it.
    std::shared_ptr<std::vector<std::string>> log_ = std::make_shared<std::vector<std::string>>();
};

}  // namespace chat_test
