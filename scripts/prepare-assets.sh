#!/usr/bin/env bash
# Prepares the sample asset folder: free stand-in fonts at the paths the
# client reads, and the generated sample pack (catalogues, sprite sheets and
# interface images) from tools/make_sample_assets. The game's own asset folder
# replaces both; an existing font file is never overwritten.
set -euo pipefail
cd "$(dirname "$0")/.."
mkdir -p assets/fonts
[ -f assets/fonts/Verdana.ttf ]   || cp /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf assets/fonts/Verdana.ttf
[ -f assets/fonts/VerdanaBd.ttf ] || cp /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf assets/fonts/VerdanaBd.ttf

# Build only the generator, then run it unless the pack was already made by
# this very version of it.
cmake -S . -B build/tools -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELMORAN_BUILD_TESTS=OFF -DVELMORAN_BUILD_BENCH=OFF > /dev/null
cmake --build build/tools --target make_sample_assets > /dev/null
tool=build/tools/tools/make_sample_assets
stamp=assets/.sample-pack-stamp
want="$(sha256sum "$tool" | cut -d' ' -f1)"
if [ ! -f "$stamp" ] || [ "$(cat "$stamp")" != "$want" ] || [ ! -f assets/configs/items.json ]; then
  "$tool" assets
  echo "$want" > "$stamp"
fi
