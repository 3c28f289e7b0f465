#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Re-render every Resources/*.svg to the PNG of the same base name, and the
# window icon in the sizes the package installs.
# Menu icons are 32x32 px; the window icon (icon.svg) is 64x64 px.
# Requires rsvg-convert (Debian/Ubuntu package: librsvg2-bin).
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
res="${here}/../Resources"

declare -A sizes=(
    [icon]=64
)
default_size=32

command -v rsvg-convert >/dev/null 2>&1 || {
    echo "render-icons.sh: rsvg-convert not found (install librsvg2-bin)" >&2
    exit 1
}

shopt -s nullglob
svgs=("${res}"/*.svg)
if (( ${#svgs[@]} == 0 )); then
    echo "render-icons.sh: no SVG files in ${res}" >&2
    exit 1
fi

for svg in "${svgs[@]}"; do
    name="$(basename "${svg}" .svg)"
    size="${sizes[${name}]:-${default_size}}"
    png="${res}/${name}.png"
    rsvg-convert --width="${size}" --height="${size}" --format=png \
        --output="${png}" "${svg}"
    echo "${name}.svg -> ${name}.png (${size}x${size})"
done

# The menu entry's icon in the hicolor theme sizes, for the package
# (packaging/CMakeLists.txt installs each as hicolor/NxN/apps).
mkdir -p "${here}/../packaging/icons"
for size in 16 22 24 32 48 64 128 256; do
    rsvg-convert --width="${size}" --height="${size}" --format=png \
        --output="${here}/../packaging/icons/${size}x${size}.png" "${res}/icon.svg"
    echo "icon.svg -> packaging/icons/${size}x${size}.png"
done
