#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Installs what is missing for building and running, builds the window, the
# simulator and zelvan-cli, starts a simulated device and opens the program
# with the device listed as a port. Extra arguments go to the
# simulator (e.g. --model 0x0108 --paced, or --bus CH1=500000).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh" run
"$root/scripts/build.sh" "$root/build" --target zelvan zelvan-sim zelvan-cli

link="${XDG_RUNTIME_DIR:-/tmp}/zelvan-sim-$(id -u)"
"$root/build/tools/simulator/zelvan-sim" --link "$link" "$@" > /dev/null &
sim=$!
trap 'kill $sim 2>/dev/null; wait $sim 2>/dev/null || true' EXIT
for _ in $(seq 50); do
    [ -e "$link" ] && break
    if ! kill -0 "$sim" 2>/dev/null; then
        # It said why on standard error (a wrong option, say).
        echo "The simulated device did not start." >&2
        exit 1
    fi
    sleep 0.1
done

echo "Simulated device: $link (pick it in the port list)"
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    "$root/build/app/zelvan" "$link"
else
    echo "No display found: running on a virtual X server (xvfb-run)."
    xvfb-run -a "$root/build/app/zelvan" "$link"
fi
