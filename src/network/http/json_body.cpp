#include "src/network/http/json_body.hpp"

#include <algorithm>
#include <vector>

namespace network::http {

namespace {

using nlohmann::json;

// The exception text without its library tag and without the "last read"
// excerpt, which could echo part of a token back into a log line.
std::string syntax_error_text(const std::exception& ex) {
    std::string_view what = ex.what();
    if (what.starts_with("[json.exception.")) {
        auto close = what.find("] ");
        if (close != std::string_view::npos) what.remove_prefix(close + 2);
    }
    auto excerpt = what.find("; last read:");
    if (excerpt != std::string_view::npos) what = what.substr(0, excerpt);
    return std::string(what);
}

class RepeatedMemberCheck : public nlohmann::json_sax<json> {
public:
    RepeatedMemberCheck(const std::vector<std::string_view>& members, int depth)
        : members_(members), depth_(depth) {}

    bool null() override { return element(); }
    bool boolean(bool) override { return element(); }
    bool number_integer(number_integer_t) override { return element(); }
    bool number_unsigned(number_unsigned_t) override { return element(); }
    bool number_float(number_float_t, const string_t&) override { return element(); }
    bool string(string_t&) override { return element(); }
    bool binary(binary_t&) override { return element(); }
    bool start_object(std::size_t) override {
        element();
        frames_.push_back(Frame{true, {}, 0});
        return true;
    }
    bool key(string_t& name) override {
        if (static_cast<int>(frames_.size()) != depth_) return true;
        if (std::find(members_.begin(), members_.end(), name) == members_.end()) return true;
        auto& seen = frames_.back().seen;
        if (std::find(seen.begin(), seen.end(), name) != seen.end()) {
            // Records inside a list are named by their position.
            if (depth_ >= 2 && !frames_[depth_ - 2].object)
                problem_ = "at index " + std::to_string(frames_[depth_ - 2].elements - 1) + ": ";
            problem_ += "duplicate member `" + name + "`";
            return false;
        }
        seen.push_back(name);
        return true;
    }
    bool end_object() override {
        frames_.pop_back();
        return true;
    }
    bool start_array(std::size_t) override {
        element();
        frames_.push_back(Frame{false, {}, 0});
        return true;
    }
    bool end_array() override {
        frames_.pop_back();
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& ex) override {
        problem_ = syntax_error_text(ex);
        return false;
    }

    const std::string& problem() const { return problem_; }

private:
    struct Frame {
        bool object;
        std::vector<std::string> seen;
        size_t elements;  // values begun so far, in an array
    };
    bool element() {
        if (!frames_.empty() && !frames_.back().object) ++frames_.back().elements;
        return true;
    }
    std::vector<std::string_view> members_;
    int depth_;
    std::vector<Frame> frames_;
    std::string problem_;
};

std::string with_expectation(std::string_view problem, std::string_view expectation) {
    return std::string(problem) + ", expected " + std::string(expectation);
}

}  // namespace

engine::Expected<json> parse_json_strict(std::string_view text, const std::vector<std::string_view>& members,
                                int member_depth, std::string_view expectation) {
    RepeatedMemberCheck check(members, member_depth);
    bool ok = json::sax_parse(text.begin(), text.end(), &check, json::input_format_t::json, /*strict=*/true);
    if (!ok || !check.problem().empty()) {
        return engine::Error{with_expectation(check.problem().empty() ? "not valid JSON" : check.problem(), expectation)};
    }
    json value = json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
    if (value.is_discarded()) return engine::Error{with_expectation("not valid JSON", expectation)};
    return value;
}

engine::Error invalid_type(const json& value, std::string_view expectation) {
    return engine::Error{with_expectation(std::string("invalid type: ") + value.type_name(), expectation)};
}

RecordReader::RecordReader(const json& value, std::string_view expectation, std::string context)
    : value_(value), expectation_(expectation), context_(std::move(context)) {
    if (!value_.is_object()) fail(std::string("invalid type: ") + value_.type_name());
}

const json* RecordReader::member(std::string_view name) {
    if (!ok()) return nullptr;
    auto it = value_.find(name);
    if (it == value_.end()) {
        fail("missing member `" + std::string(name) + "`");
        return nullptr;
    }
    return &*it;
}

RecordReader& RecordReader::string(std::string_view name, std::string& out) {
    const json* v = member(name);
    if (!v) return *this;
    if (v->is_string()) out = v->get<std::string>();
    else wrong_type(name, *v, "a string");
    return *this;
}

void RecordReader::wrong_type(std::string_view name, const json& v, std::string_view wanted) {
    fail("invalid type for member `" + std::string(name) + "`: " + v.type_name() + ", " + std::string(wanted) +
         " is needed");
}

void RecordReader::fail(const std::string& problem) {
    if (ok()) error_ = context_ + with_expectation(problem, expectation_);
}

}  // namespace network::http
