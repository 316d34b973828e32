#pragma once
// What a fallible system, observer or command returns: success, or an error
// message for the world's error handler.
//
//   engine::Result load(...) { if (bad) return engine::Error{"no such file"}; return {}; }
#include <optional>
#include <string>
#include <utility>

namespace engine {

struct Error {
    std::string message;
};

class Result {
public:
    Result() = default;
    Result(Error e) : error_(std::move(e.message)) {}

    bool ok() const { return !error_.has_value(); }
    explicit operator bool() const { return ok(); }
    // The message of a failure; empty on success.
    const std::string& error() const {
        static const std::string none;
        return error_ ? *error_ : none;
    }

private:
    std::optional<std::string> error_;
};

}  // namespace engine
