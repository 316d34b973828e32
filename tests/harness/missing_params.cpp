// Linked into every engine and game test executable: a system whose required
// resource or message buffer is missing when it runs fails the running test,
// in release builds too, instead of being skipped with a warning.
#include "engine/ecs/system_param.hpp"

#include <gtest/gtest.h>

namespace {

void fail_running_test(std::string_view kind, std::string_view name, std::string_view why) {
    ADD_FAILURE() << kind << " " << name << " cannot run: " << why;
}

const bool installed = [] {
    engine::set_missing_param_policy(engine::MissingParam::Fail);
    engine::set_missing_param_handler(&fail_running_test);
    return true;
}();

}  // namespace
