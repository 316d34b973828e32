#include "src/config/client_config.hpp"

#include "src/logging/target.hpp"
#include "src/config/utf8.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <set>
#include <sstream>

#include <fmt/format.h>
#include <yaml-cpp/eventhandler.h>
#include <yaml-cpp/yaml.h>

namespace config {
namespace {

constexpr const char* kShape = "struct ClientConfig";

std::string where(const YAML::Mark& mark) {
    return fmt::format("line {}, column {}", mark.line + 1, mark.column + 1);
}

const char* kind_of(const YAML::Node& node) {
    switch (node.Type()) {
        case YAML::NodeType::Null: return "null";
        case YAML::NodeType::Scalar: return "a text value";
        case YAML::NodeType::Sequence: return "a sequence";
        case YAML::NodeType::Map: return "a mapping";
        case YAML::NodeType::Undefined: break;
    }
    return "nothing";
}

// Thrown inside the parser only; parse_client_config turns it into a value.
struct Rejected {
    std::string message;
};

// Value faults are placed at their key: an empty (null) value has no
// position of its own, yaml-cpp marks it where the next token starts.
[[noreturn]] void reject_value(const YAML::Node& key, const YAML::Node& value, const char* expected) {
    throw Rejected{fmt::format("invalid value for `{}` at {}: expected {}, found {}", key.Scalar(),
                               where(key.Mark()), expected, kind_of(value))};
}

// Any scalar is text here (5555 or true are text when text is asked for);
// null, sequences and mappings are not.
std::string text_value(const YAML::Node& key, const YAML::Node& value) {
    if (!value.IsScalar()) reject_value(key, value, "text");
    return value.Scalar();
}

std::optional<std::string> optional_text_value(const YAML::Node& key, const YAML::Node& value) {
    if (value.IsNull()) return std::nullopt;
    if (!value.IsScalar()) reject_value(key, value, "text or null");
    return value.Scalar();
}

ClientConfig from_mapping(const YAML::Node& root) {
    ClientConfig result;
    // yaml-cpp keeps every pair of a mapping but a lookup sees only one of
    // two equal keys, so duplicates are found by walking the pairs.
    std::set<std::string> seen;
    for (const auto& pair : root) {  // the pair is a value; bind it, not its iterator
        const YAML::Node& key_node = pair.first;
        const YAML::Node& value = pair.second;
        if (!key_node.IsScalar()) {
            throw Rejected{fmt::format("invalid key at {}: {} keys are text, found {}",
                                       where(key_node.Mark()), kShape, kind_of(key_node))};
        }
        const std::string& key = key_node.Scalar();
        if (!seen.insert(key).second) {
            throw Rejected{fmt::format("duplicate key `{}` in {} at {}", key, kShape,
                                       where(key_node.Mark()))};
        }
        if (key == "server_address") {
            result.server_address = text_value(key_node, value);
        } else if (key == "site_url") {
            result.site_url = text_value(key_node, value);
        } else if (key == "extra_ca") {
            result.extra_ca = optional_text_value(key_node, value);
        } else {
            throw Rejected{fmt::format(
                "unknown key `{}` at {}, {} expects `server_address`, `site_url` or `extra_ca`",
                key, where(key_node.Mark()), kShape)};
        }
    }
    return result;
}

// How many documents a text holds (counting stops at two) and where the first
// two start.
struct DocumentStarts {
    int count = 0;
    YAML::Mark first;
    YAML::Mark second;
};

class DocumentCounter final : public YAML::EventHandler {
public:
    DocumentStarts starts;

    void OnDocumentStart(const YAML::Mark& mark) override {
        (starts.count == 0 ? starts.first : starts.second) = mark;
        ++starts.count;
    }
    void OnDocumentEnd() override {}
    void OnNull(const YAML::Mark&, YAML::anchor_t) override {}
    void OnAlias(const YAML::Mark&, YAML::anchor_t) override {}
    void OnScalar(const YAML::Mark&, const std::string&, YAML::anchor_t, const std::string&) override {}
    void OnSequenceStart(const YAML::Mark&, const std::string&, YAML::anchor_t, YAML::EmitterStyle::value) override {}
    void OnSequenceEnd() override {}
    void OnMapStart(const YAML::Mark&, const std::string&, YAML::anchor_t, YAML::EmitterStyle::value) override {}
    void OnMapEnd() override {}
};

// Reads at most two documents, so a text yaml-cpp cannot get past ends too.
// Throws YAML::Exception on bad syntax within them.
DocumentStarts document_starts(const std::string& text) {
    std::istringstream in(text);
    YAML::Parser parser(in);
    DocumentCounter counter;
    while (counter.starts.count < 2 && parser.HandleNextDocument(counter)) {
    }
    return counter.starts;
}

// The whole content of a regular file, or nothing when it cannot be read.
std::optional<std::string> read_whole_file(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::string content;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {  // a folder fails here, with EISDIR
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0) break;
        content.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return content;
}

}  // namespace

engine::Expected<ClientConfig> parse_client_config(std::string_view text) {
    try {
        const std::string owned(text);
        const DocumentStarts starts = document_starts(owned);
        if (starts.count == 0) return ClientConfig{};  // empty, or only comments
        if (starts.count > 1) {
            // yaml-cpp reports a token it cannot place at the start of a
            // document (a lone `,`) as an empty document that reads nothing,
            // again and again; reading all documents would never end.
            if (starts.second.pos == starts.first.pos) {
                const auto pos = static_cast<std::size_t>(starts.first.pos);
                const char c = pos < owned.size() ? owned[pos] : '\0';
                const std::string what = c > ' ' && c < 0x7F ? fmt::format("`{}`", c) : "input";
                return engine::Error{
                    fmt::format("unexpected {} at {}, expected {}", what, where(starts.first), kShape)};
            }
            return engine::Error{fmt::format("more than one document (the second at {}), expected one {}",
                                                where(starts.second), kShape)};
        }
        const YAML::Node root = YAML::Load(owned);
        if (root.IsNull()) return ClientConfig{};
        if (!root.IsMap()) {
            return engine::Error{fmt::format("invalid type: {}, expected {} at {}", kind_of(root),
                                                kShape, where(root.Mark()))};
        }
        return from_mapping(root);
    } catch (const Rejected& rejected) {
        return engine::Error{rejected.message};
    } catch (const YAML::Exception& e) {
        return engine::Error{fmt::format("{} at {}", e.msg, where(e.mark))};
    }
}

std::vector<std::filesystem::path> client_config_candidates(
    const std::optional<std::filesystem::path>& executable_dir,
    const std::filesystem::path& working_dir) {
    std::vector<std::filesystem::path> candidates;
    if (executable_dir && !executable_dir->empty()) {
        candidates.push_back(*executable_dir / kClientConfigFileName);
    }
    candidates.push_back(working_dir / kClientConfigFileName);
    return candidates;
}

std::optional<std::filesystem::path> executable_dir() {
    std::error_code error;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error || !exe.has_parent_path()) return std::nullopt;
    return exe.parent_path();
}

ClientConfig load_client_config(const std::vector<std::filesystem::path>& candidates) {
    const auto log = logging::target<"config">();
    for (const auto& candidate : candidates) {
        const std::optional<std::string> text = read_whole_file(candidate);
        if (!text || !is_valid_utf8(*text)) continue;
        auto parsed = parse_client_config(*text);
        if (parsed) {
            log->info("loaded {}", candidate.string());
            return std::move(parsed).value();
        }
        log->error("failed to parse {}: {}", candidate.string(), parsed.error());
        break;
    }
    ClientConfig defaults;
    log->info("no usable {}, using built-in defaults ({})", kClientConfigFileName,
              defaults.server_address);
    return defaults;
}

ClientConfig load_client_config() {
    return load_client_config(client_config_candidates(executable_dir()));
}

const ClientConfig& client_config() {
    // A function-local static is initialised exactly once; concurrent first
    // callers block until it is done.
    static const ClientConfig loaded = load_client_config();
    return loaded;
}

}  // namespace config
