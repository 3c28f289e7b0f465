#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Configures and builds into build/ (or the directory given) with CMake's
# default generator, as a plain "cmake -B build" does; a folder configured
# before keeps its generator. Further arguments go to the configure step;
# after --target, only the targets named are built.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$root/build"}
shift || true
options=()
while [ $# -gt 0 ] && [ "$1" != --target ]; do options+=("$1"); shift; done
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${options[@]}" >/dev/null
cmake --build "$build" --parallel "$(nproc)" "$@"
