#pragma once
// The outcome of an operation that can fail with a message for the log or the
// user, such as writing the clipboard or building a shader: `Status` when
// there is no value, `Expected<T>` for a value or a failure message. (The
// ECS has its own `engine::Result` for what systems return.)
#include <cassert>
#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace engine {

class [[nodiscard]] Status {
public:
    static Status ok() { return Status{}; }
    static Status fail(std::string message) {
        Status s;
        s.error_ = std::move(message);
        return s;
    }
    bool is_ok() const { return !error_; }
    explicit operator bool() const { return is_ok(); }
    // The failure's message; empty for a success.
    const std::string& error() const {
        static const std::string none;
        return error_ ? *error_ : none;
    }

private:
    std::optional<std::string> error_;
};

template <typename T>
class [[nodiscard]] Expected {
public:
    Expected(T value) : v_(std::move(value)) {}
    static Expected fail(std::string message) { return Expected(Failure{std::move(message)}); }
    bool is_ok() const { return v_.index() == 0; }
    explicit operator bool() const { return is_ok(); }
    T& value() {
        assert(is_ok());
        return std::get<0>(v_);
    }
    const std::string& error() const {
        static const std::string none;
        return is_ok() ? none : std::get<1>(v_).message;
    }

private:
    struct Failure {
        std::string message;
    };
    explicit Expected(Failure f) : v_(std::move(f)) {}
    std::variant<T, Failure> v_;
};

}  // namespace engine
