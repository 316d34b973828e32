#pragma once
// Where the client finds its servers: the optional client_conf.yaml, read once
// per process and immutable afterwards.
#include "engine/error/expected.hpp"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace config {

// The built-in defaults are the member initialisers: ClientConfig{} is the
// configuration used when no usable file exists.
struct ClientConfig {
    // The game server as host:port.
    std::string server_address = "play.velmoran.net:5555";
    // Base address of the account site's HTTPS interface.
    std::string site_url = "https://account.velmoran.net";
    // PEM file whose certificates the game connection trusts in addition to
    // the platform's store.
    std::optional<std::string> extra_ca;

    bool operator==(const ClientConfig&) const = default;
};

inline constexpr std::string_view kClientConfigFileName = "client_conf.yaml";

// Parses the YAML text of client_conf.yaml. Keys are optional and keep their
// default when missing; an unknown key, a key given twice, a value of the
// wrong kind, more than one document or a top level that is not a mapping
// reject the whole text. An empty document is every default. The error names
// the offending key or value and its line and column.
engine::Expected<ClientConfig> parse_client_config(std::string_view text);

// The places client_conf.yaml is looked for, in order: the folder of the
// executable when it is known, then the working directory. `working_dir`
// empty means the relative name, resolved against the current directory when
// read.
std::vector<std::filesystem::path> client_config_candidates(
    const std::optional<std::filesystem::path>& executable_dir,
    const std::filesystem::path& working_dir = {});

// The folder of the running executable, if the system can tell.
std::optional<std::filesystem::path> executable_dir();

// Reads the first candidate that can be read as UTF-8 text and parses it.
// Never fails: every failure ends in the defaults, with a log record saying
// why. A readable file that does not parse stops the search, so a broken file
// beside the executable is not silently replaced by another one.
ClientConfig load_client_config(const std::vector<std::filesystem::path>& candidates);

// The same over the two standard places.
ClientConfig load_client_config();

// The process-wide configuration: loaded by whichever thread asks first
// (others asking meanwhile wait), then returned as is, without locking.
const ClientConfig& client_config();

}  // namespace config
