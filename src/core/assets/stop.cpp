#include "src/core/assets/stop.hpp"

namespace core::assets {

void stop_program(std::exception_ptr reason) {
    // Terminating inside the handler keeps `reason` current for the
    // terminate handler; the systems' own error handling never sees it.
    try {
        std::rethrow_exception(reason);
    } catch (...) {
        std::terminate();
    }
}

}  // namespace core::assets
