// Writes the sample asset pack: the three catalogues under configs/, the
// sprite sheets under sheets/ and the interface images under ui/ of the
// folder given on the command line. The same program always writes the same
// bytes, so a pack can be checked against the tool that made it.
#include "tools/make_sample_assets/pack.hpp"

#include <cstdio>
#include <exception>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <asset folder>\n", argv[0]);
        return 2;
    }
    try {
        sample_assets::write_pack(argv[1]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "make_sample_assets: %s\n", e.what());
        return 1;
    }
    return 0;
}
