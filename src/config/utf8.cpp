/*
 * Forwards to the engine's UTF-8 check, so both accept the same bytes.
 */
#include "src/config/utf8.hpp"

#include "engine/text/utf8.hpp"

namespace config {

bool is_valid_utf8(std::string_view bytes) { return engine::text::is_valid_utf8(bytes); }

}  // namespace config
