#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Installs what is missing, builds, and runs every test: the suite, the
# Debian packages' check, the same suite built with AddressSanitizer and
# UndefinedBehaviorSanitizer, and each fuzz target for a bounded time
# (FUZZ_SECONDS, default 60).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"

# Each test has its own home in the build tree; nothing may land in the
# user's configuration, cache or data folders.
started=$(mktemp)
trap 'rm -f "$started"' EXIT
home_untouched() {
    local touched
    touched=$(find "$HOME/.config" "$HOME/.cache" "$HOME/.local" -newer "$started" 2>/dev/null || true)
    if [ -n "$touched" ]; then
        echo "FAIL the tests wrote into the user's home:" >&2
        echo "$touched" >&2
        return 1
    fi
    echo "ok   the tests left the user's home alone"
}

echo "== build and test"
"$root/scripts/build.sh" "$root/build"
touch "$started"
(cd "$root/build" && QT_QPA_PLATFORM=offscreen ctest --output-on-failure --timeout 900)
home_untouched

echo "== Debian packages: build and check"
"$root/scripts/package.sh" "$root/build"
"$root/scripts/check-package.sh" "$root/build"

echo "== build and test with AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S "$root" -B "$root/build-asan" -G Ninja -DZELVAN_SANITIZE=ON >/dev/null
cmake --build "$root/build-asan" --parallel "$(nproc)"
touch "$started"
(cd "$root/build-asan" && QT_QPA_PLATFORM=offscreen \
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --output-on-failure --timeout 900)
home_untouched

echo "== fuzz"
"$root/scripts/fuzz.sh" "${FUZZ_SECONDS:-60}"
