#pragma once
// Buffered messages: written during a frame, read by any number of readers,
// each of which sees each message once. The buffer keeps two frames (the app
// swaps it at the start of every frame), so a reader that runs every frame
// never misses one and nothing lingers longer than that.
//
//   app.add_message<KeyPressed>();
//   void read_keys(MessageReader<KeyPressed> keys) { for (const auto& k : keys.read()) ... }
//   void emit(MessageWriter<KeyPressed> out) { out.write({...}); }
#include "engine/ecs/system_param.hpp"
#include "engine/ecs/world.hpp"

#include <fmt/format.h>

#include <cstdint>
#include <utility>
#include <vector>

namespace engine {

template <class T>
class Messages {
public:
    void write(T message) { current_.push_back({next_++, std::move(message)}); }
    // Drops the older frame's messages; the current ones become the older.
    void update() {
        std::swap(older_, current_);
        current_.clear();
    }
    std::uint64_t next_sequence() const { return next_; }

    struct Entry {
        std::uint64_t seq;
        T message;
    };
    const std::vector<Entry>& older() const { return older_; }
    const std::vector<Entry>& current() const { return current_; }

private:
    std::vector<Entry> older_, current_;
    std::uint64_t next_ = 0;
};

template <class T>
class MessageWriter {
public:
    explicit MessageWriter(Messages<T>* messages) : messages_(messages) {}
    void write(T message) { messages_->write(std::move(message)); }

private:
    Messages<T>* messages_;
};

template <class T>
class MessageReader {
public:
    MessageReader(const Messages<T>* messages, std::uint64_t* cursor) : messages_(messages), cursor_(cursor) {}

    // The messages this reader has not seen; marks them seen.
    std::vector<const T*> read() {
        std::vector<const T*> out;
        for (const auto* list : {&messages_->older(), &messages_->current()})
            for (const auto& entry : *list)
                if (entry.seq >= *cursor_) out.push_back(&entry.message);
        *cursor_ = messages_->next_sequence();
        return out;
    }
    bool is_empty() const { return messages_->next_sequence() <= *cursor_ || count_unread() == 0; }
    void clear() { *cursor_ = messages_->next_sequence(); }

private:
    std::size_t count_unread() const {
        std::size_t n = 0;
        for (const auto* list : {&messages_->older(), &messages_->current()})
            for (const auto& entry : *list) n += entry.seq >= *cursor_;
        return n;
    }
    const Messages<T>* messages_;
    std::uint64_t* cursor_;
};

template <class T>
void World::write_message(T message) {
    if (auto m = resource_mut<Messages<T>>()) m->bypass_change_detection().write(std::move(message));
}

template <class T>
struct Param<MessageWriter<T>> {
    using State = detail::NoState;
    static State init(World&, SystemMeta&) { return {}; }
    static bool ready(State&, RunContext& ctx) {
        if (ctx.world.has_resource<Messages<T>>()) return true;
        report_missing(ctx.meta, fmt::format("message {} is not registered", detail::type_name<T>()));
        return false;
    }
    static MessageWriter<T> fetch(State&, RunContext& ctx) { return MessageWriter<T>(&ctx.world.resource_mut<Messages<T>>()->bypass_change_detection()); }
};

template <class T>
struct Param<MessageReader<T>> {
    using State = std::uint64_t;  // the next sequence number this reader has not seen
    static State init(World&, SystemMeta&) { return 0; }
    static bool ready(State&, RunContext& ctx) { return Param<MessageWriter<T>>::ready(s_dummy(), ctx); }
    static MessageReader<T> fetch(State& s, RunContext& ctx) {
        return MessageReader<T>(ctx.world.resource<Messages<T>>(), &s);
    }

private:
    static detail::NoState& s_dummy() {
        static detail::NoState none;
        return none;
    }
};

}  // namespace engine
