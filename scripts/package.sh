#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Builds the Debian package into build/package/ (or DIR/package/ for the
# build directory given), reusing the build tree, and the screenshot its
# AppStream metainfo names, into build/packaging/screenshots/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$root/build"}

# The changelog and the manual pages are dated by the last commit, so the
# same sources give the same package.
SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git -C "$root" log -1 --format=%ct 2>/dev/null || date +%s)}
export SOURCE_DATE_EPOCH

"$root/scripts/build.sh" "$build" --target package_contents screenshot
rm -f "$build"/package/*.deb
(cd "$build" && cpack --config CPackConfig.cmake)
ls "$build"/package/*.deb
