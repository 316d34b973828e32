#!/usr/bin/env bash
# Sets up, builds and runs the client. Run as root on Debian 12 (or with sudo).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/prepare-assets.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELMORAN_BUILD_TESTS=OFF -DVELMORAN_BUILD_BENCH=OFF
cmake --build build/release --target velmoran_client
# The client reads assets/ relative to the working directory.
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec ./build/release/src/velmoran_client
else
  echo "No display found: running under a virtual X server (xvfb-run)." >&2
  exec xvfb-run -a -s "-screen 0 1920x1080x24" ./build/release/src/velmoran_client
fi
