#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Installs the Debian 12 packages that are missing. With "run": only what
# building and running the programs needs (scripts/run.sh). Without: also
# what the tests, the sanitizer and fuzz builds and the package need.
set -euo pipefail

run_packages=(
    g++ cmake ninja-build pkg-config
    qt6-base-dev qt6-serialport-dev qt6-tools-dev qt6-tools-dev-tools qt6-l10n-tools
    libgl-dev nlohmann-json3-dev
    xvfb xauth fonts-wqy-microhei
)
test_packages=(
    clang-14 libclang-rt-14-dev llvm-14
    python3-jsonschema
    help2man dpkg-dev devscripts file lintian desktop-file-utils appstream bash-completion
)

packages=("${run_packages[@]}")
[ "${1:-}" = run ] || packages+=("${test_packages[@]}")

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
