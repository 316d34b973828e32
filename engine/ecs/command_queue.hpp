#pragma once
// A FIFO list of deferred world changes. Each command is a named, move-only
// closure, so that components that cannot be copied can still be queued and a
// failure can be reported with what failed.
#include <memory>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace engine {

class World;

class Command {
public:
    template <class F>
    Command(std::string_view name, F&& fn) : name_(name), impl_(std::make_unique<Impl<std::decay_t<F>>>(std::forward<F>(fn))) {}

    std::string_view name() const { return name_; }
    void operator()(World& w) { impl_->call(w); }

private:
    struct Base {
        virtual ~Base() = default;
        virtual void call(World& w) = 0;
    };
    template <class F>
    struct Impl final : Base {
        explicit Impl(F f) : fn(std::move(f)) {}
        void call(World& w) override { fn(w); }
        F fn;
    };
    std::string_view name_;  // a static string: "spawn", "insert", ...
    std::unique_ptr<Base> impl_;
};

class CommandQueue {
public:
    template <class F>
    void push(std::string_view name, F&& fn) {
        commands_.emplace_back(name, std::forward<F>(fn));
    }
    bool empty() const { return commands_.empty(); }
    std::size_t size() const { return commands_.size(); }
    // Moves every command out, leaving the queue empty and reusable.
    std::vector<Command> take() { return std::exchange(commands_, {}); }
    void append(CommandQueue&& other) {
        if (commands_.empty()) {
            commands_ = other.take();
            return;
        }
        for (auto& c : other.commands_) commands_.push_back(std::move(c));
        other.commands_.clear();
    }

private:
    std::vector<Command> commands_;
};

}  // namespace engine
