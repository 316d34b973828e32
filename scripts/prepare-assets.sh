#!/usr/bin/env bash
# Places the free stand-in fonts at the paths the client reads. The game's own
# asset folder replaces them; an existing file is never overwritten.
set -euo pipefail
cd "$(dirname "$0")/.."
mkdir -p assets/fonts
[ -f assets/fonts/Verdana.ttf ]   || cp /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf assets/fonts/Verdana.ttf
[ -f assets/fonts/VerdanaBd.ttf ] || cp /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf assets/fonts/VerdanaBd.ttf
