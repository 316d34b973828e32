#pragma once
// The one way to return an error, in the engine and in the game alike.
//
//   engine::Expected<T>     a value, or a message saying why there is none
//   engine::Result          done, or a message (Expected<void>): what fallible
//                           systems, observers and commands return
//   engine::Expected<T, E>  a value, or a typed error E, only where a caller
//                           branches on more than the message (an error kind)
//
//   engine::Expected<Config> parse(std::string_view text) {
//       if (text.empty()) return engine::Error{"the text is empty"};
//       return Config{...};
//   }
//   engine::Result save() { ...; return {}; }
//   engine::Expected<Frame, CodecError> read() { return engine::Unexpected{CodecError::wrong_sequence()}; }
//
// Test with `ok()` (or `if (r)`), then take `value()`, `*r` or `r->`.
// `error()` is the message (or the E); on a success it is empty. `value()` of
// an error throws BadExpectedAccess carrying the message, so a forgotten check
// is loud rather than undefined. A typed E offers its text as a `message`
// member or a `message()` function.
//
// Exceptions stay inside a parser or codec for unwinding; what crosses a
// module boundary is one of these.
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

namespace engine {

// A failure described by a message: `return engine::Error{"why"};`.
struct Error {
    std::string message;
};

// A failure carried as a typed error: `return engine::Unexpected{E{...}};`.
template <class E>
struct Unexpected {
    E error;
};
template <class E>
Unexpected(E) -> Unexpected<E>;

// Thrown by value() of an Expected that holds an error.
class BadExpectedAccess : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace detail {

template <class E>
std::string error_message(const E& e) {
    if constexpr (std::is_convertible_v<const E&, std::string>) {
        return e;
    } else if constexpr (requires { e.message(); }) {
        return std::string(e.message());
    } else {
        return std::string(e.message);
    }
}

template <class E>
const E& no_error() {
    static const E none{};
    return none;
}

template <class U>
inline constexpr bool is_failure_v = false;
template <>
inline constexpr bool is_failure_v<Error> = true;
template <class G>
inline constexpr bool is_failure_v<Unexpected<G>> = true;

}  // namespace detail

template <class T, class E = std::string>
class [[nodiscard]] Expected {
    template <class U>
    static constexpr bool from_value_v = !std::is_same_v<std::remove_cvref_t<U>, Expected> &&
                                         !detail::is_failure_v<std::remove_cvref_t<U>> &&
                                         std::is_constructible_v<T, U&&>;

public:
    template <class U = T>
        requires from_value_v<U>
    Expected(U&& value) : v_(std::in_place_index<0>, std::forward<U>(value)) {}
    Expected(Error e)
        requires std::is_constructible_v<E, std::string>
        : v_(std::in_place_index<1>, std::move(e.message)) {}
    template <class G>
        requires std::is_constructible_v<E, G&&>
    Expected(Unexpected<G> e) : v_(std::in_place_index<1>, std::move(e.error)) {}

    bool ok() const { return v_.index() == 0; }
    explicit operator bool() const { return ok(); }

    T& value() & {
        check();
        return std::get<0>(v_);
    }
    const T& value() const& {
        check();
        return std::get<0>(v_);
    }
    T&& value() && {
        check();
        return std::get<0>(std::move(v_));
    }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }
    T&& operator*() && { return std::move(*this).value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }

    // The error; an empty one on a success.
    const E& error() const { return ok() ? detail::no_error<E>() : std::get<1>(v_); }

private:
    void check() const {
        if (!ok()) throw BadExpectedAccess(detail::error_message(std::get<1>(v_)));
    }
    std::variant<T, E> v_;
};

template <class E>
class [[nodiscard]] Expected<void, E> {
public:
    Expected() = default;
    Expected(Error e)
        requires std::is_constructible_v<E, std::string>
        : error_(std::in_place, std::move(e.message)) {}
    template <class G>
        requires std::is_constructible_v<E, G&&>
    Expected(Unexpected<G> e) : error_(std::in_place, std::move(e.error)) {}

    bool ok() const { return !error_.has_value(); }
    explicit operator bool() const { return ok(); }
    // Throws BadExpectedAccess on an error.
    void value() const {
        if (error_) throw BadExpectedAccess(detail::error_message(*error_));
    }

    // The error; an empty one on a success.
    const E& error() const { return error_ ? *error_ : detail::no_error<E>(); }

private:
    std::optional<E> error_;
};

// Done, or a message saying what went wrong.
using Result = Expected<void>;

}  // namespace engine
