#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the suite, the
# Debian package's check, the same suite built with AddressSanitizer and
# UndefinedBehaviorSanitizer, and each fuzz target for a bounded time
# (FUZZ_SECONDS, default 60).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"

echo "== build and test"
"$root/scripts/build.sh" "$root/build"
(cd "$root/build" && QT_QPA_PLATFORM=offscreen ctest --output-on-failure --timeout 900)

echo "== Debian package: build and check"
"$root/scripts/package.sh" "$root/build"
"$root/scripts/check-package.sh" "$root/build"

echo "== build and test with AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S "$root" -B "$root/build-asan" -G Ninja -DZELVAN_SANITIZE=ON >/dev/null
cmake --build "$root/build-asan" --parallel
(cd "$root/build-asan" && QT_QPA_PLATFORM=offscreen \
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --output-on-failure --timeout 900)

echo "== fuzz"
"$root/scripts/fuzz.sh" "${FUZZ_SECONDS:-60}"
