#!/usr/bin/env bash
# Sets up, builds and runs the client. Run as root on Debian 12 (or with sudo).
#
#   bash scripts/run.sh                    play in a local world on this machine
#   bash scripts/run.sh --no-local-world   play against the servers that
#                                          client_conf.yaml names (or the
#                                          built-in ones), from the repository
#
# With the local world, everything of the run lives in build/run/: the
# world's certificates, the client_conf.yaml that points the client at it,
# the client's data folder (settings, log) and a CA bundle made of the
# system's certificates plus the local authority, which the client's
# account-site requests trust through SSL_CERT_FILE. Nothing is added to the
# machine's trust store and the player's own data folder is not touched. The
# world stops when the client exits.
set -euo pipefail
cd "$(dirname "$0")/.."
root="$PWD"

local_world=1
case "${1:-}" in
  "") ;;
  --no-local-world) local_world=0 ;;
  *) echo "usage: bash scripts/run.sh [--no-local-world]" >&2; exit 2 ;;
esac

bash scripts/install-deps.sh
bash scripts/prepare-assets.sh
# The build folder is the test command's too: only the two programs are
# built, and its options are left as they are, so that a later test run
# still builds every suite.
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build/release --target velmoran_client local_world

client="$root/build/release/src/velmoran_client"
# Runs the client in a real window, or under a virtual X server when there
# is no display.
run_client() {
  if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
    "$client"
  else
    echo "No display found: running under a virtual X server (xvfb-run)." >&2
    xvfb-run -a -s "-screen 0 1920x1080x24" "$client"
  fi
}

if [ "$local_world" = 0 ]; then
  # The client reads assets/ (and client_conf.yaml) relative to the working
  # directory.
  run_client
  exit $?
fi

run="$root/build/run"
rm -rf "$run"
mkdir -p "$run/appdata" "$run/world"
# The client reads assets/ relative to its working directory, the run folder.
ln -s "$root/assets" "$run/assets"

"$root/build/release/tools/local_world" --folder "$run/world" --assets "$root/assets" \
  --client-config "$run/client_conf.yaml" > "$run/world.out" 2> "$run/world.log" &
world_pid=$!
stop_world() {
  if kill -0 "$world_pid" 2> /dev/null; then
    kill "$world_pid" 2> /dev/null || true
    wait "$world_pid" 2> /dev/null || true
  fi
}
trap stop_world EXIT

for _ in $(seq 100); do
  [ -s "$run/client_conf.yaml" ] && break
  if ! kill -0 "$world_pid" 2> /dev/null; then
    cat "$run/world.log" >&2
    echo "The local world did not start." >&2
    exit 1
  fi
  sleep 0.1
done
[ -s "$run/client_conf.yaml" ] || { echo "The local world did not get ready." >&2; exit 1; }
cat "$run/world.out"

system_cas=/etc/ssl/certs/ca-certificates.crt
{ [ -f "$system_cas" ] && cat "$system_cas"; cat "$run/world/ca.pem"; } > "$run/ca-bundle.pem"

echo "Sign in with demo@velmoran.local and the password demo." >&2
status=0
(cd "$run" && APPDATA="$run/appdata" SSL_CERT_FILE="$run/ca-bundle.pem" run_client) || status=$?
exit "$status"
