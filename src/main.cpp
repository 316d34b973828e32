// Program entry: assemble the client and run its frame loop.
#include "src/app/assembly.hpp"
#include "src/logging/file_layer.hpp"

#include "engine/app/app.hpp"

int main() {
    engine::App app;
    // The log file in the data folder (the panic hook comes with it); without
    // it the client logs to the console alone.
    app::assemble(app, []() -> spdlog::sink_ptr { return logging::file_layer(); });
    app.run();
    // Whatever status the loop reports, the client ends normally.
    return 0;
}
