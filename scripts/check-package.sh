#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Checks the Debian package that scripts/package.sh made in build/package/
# (or DIR/package/ for the build directory given): what it holds, its desktop
# entry and AppStream metadata through Debian's validators, lintian (no
# errors; its report is kept beside the package as lintian.txt), the programs
# and manual pages of the unpacked package, and the bash completion.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-"$root/build"}" && pwd)

debs=("$build"/package/zelvan_*.deb)
if [ ${#debs[@]} -ne 1 ] || [ ! -f "${debs[0]}" ]; then
    echo "check-package: expected one package in $build/package, found: ${debs[*]}" >&2
    exit 1
fi
deb=${debs[0]}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

failures=0
ok() { echo "ok   $*"; }
fail() { echo "FAIL $*"; failures=$((failures + 1)); }
check() { # DESCRIPTION COMMAND...: passes when the command succeeds
    local what=$1
    shift
    if "$@" > "$work/output" 2>&1; then ok "$what"; else fail "$what"; sed 's/^/     /' "$work/output"; fi
}

echo "== $deb"
version=$(dpkg-deb -f "$deb" Version)
dpkg-deb -c "$deb" | awk '{ print $6 }' | sed 's|^\./||' > "$work/files"
dpkg-deb -x "$deb" "$work/root"
tree=$work/root

# -- what the package holds
has() { grep -qxF "$1" "$work/files"; }
for program in zelvan zelvan-cli zelvan-sim; do
    check "holds usr/bin/$program" has "usr/bin/$program"
    check "holds the manual page of $program" has "usr/share/man/man1/$program.1.gz"
done
for program in zelvan zelvan-cli zelvan-sim; do
    check "holds the bash completion of $program" test -e "$tree/usr/share/bash-completion/completions/$program"
done
for doc in copyright changelog.gz README.md config-file.md $(cd "$root/docs" && ls ./*.schema.json); do
    doc=${doc#./}
    check "holds usr/share/doc/zelvan/$doc" has "usr/share/doc/zelvan/$doc"
done

desktops=("$tree"/usr/share/applications/*.desktop)
if [ ${#desktops[@]} -eq 1 ] && [ -f "${desktops[0]}" ]; then
    desktop=${desktops[0]}
    ok "holds one desktop entry: ${desktop#"$tree"/}"
else
    fail "holds one desktop entry (found: ${desktops[*]##*/})"
    desktop=/nonexistent
fi
id=$(basename "$desktop" .desktop)
metainfo=$tree/usr/share/metainfo/$id.metainfo.xml
check "holds the metainfo $id.metainfo.xml" test -f "$metainfo"
check "the desktop entry's icon is $id" grep -qxF "Icon=$id" "$desktop"
check "the desktop entry starts zelvan" grep -qxF "Exec=zelvan" "$desktop"
check "holds the scalable icon" has "usr/share/icons/hicolor/scalable/apps/$id.svg"
for png in "$root"/packaging/icons/*.png; do
    size=$(basename "$png" .png)
    check "holds the $size icon" has "usr/share/icons/hicolor/$size/apps/$id.png"
done

# -- Debian's validators and lintian
check "desktop-file-validate" desktop-file-validate "$desktop"
check "appstreamcli validate --pedantic --no-net" appstreamcli validate --pedantic --no-net "$metainfo"
check "appstreamcli validate-tree --no-net (metainfo, desktop entry and icon agree)" \
    appstreamcli validate-tree --no-net "$tree"
screenshot=$(sed -n 's|.*<image>\(.*\)</image>.*|\1|p' "$metainfo" | head -n 1)
check "the screenshot ${screenshot##*/} was made by the screenshot tool" \
    sh -c 'file -b "$1" | grep -q "^PNG image data"' sh "$build/packaging/screenshots/${screenshot##*/}"

echo "== lintian"
# Every tag down to pedantic and info ones counts; the package's overrides
# (each with its reason) are the only ones let through.
lintian --pedantic --display-info --display-experimental --fail-on none "$deb" 2>&1 |
    grep -v '^running with root privileges' > "$build/package/lintian.txt" || true
sed 's/^/     /' "$build/package/lintian.txt"
check "lintian --pedantic -I reports no tag" test ! -s "$build/package/lintian.txt"

# -- licence and hardening
spdx_missing() { # the sources, scripts and build files without their licence line
    git -C "$root" ls-files -- '*.cpp' '*.h' '*.cmake' '*.sh' '*CMakeLists.txt' '*.ui' '*.h2m' .ci/run 'packaging/bash-completion/*' |
        while read -r file; do head -n 3 "$root/$file" | grep -q "SPDX-License-Identifier: Apache-2.0" || echo "$file"; done
}
check "every source, script and build file starts with SPDX-License-Identifier: Apache-2.0" \
    sh -c '[ -z "$1" ] || { echo "$1"; exit 1; }' sh "$(spdx_missing)"
check "the copyright file is machine-readable and says Apache-2.0" \
    sh -c 'head -n 1 "$1" | grep -q copyright-format/1.0 && grep -qx "License: Apache-2.0" "$1"' sh "$tree/usr/share/doc/zelvan/copyright"
check "the metainfo says project_license Apache-2.0" grep -q "<project_license>Apache-2.0</project_license>" "$metainfo"
for program in zelvan zelvan-cli zelvan-sim; do
    binary=$tree/usr/bin/$program
    # Not checked: control-flow protection, because Debian 12's C start files
    # carry no IBT/SHSTK note, so no program linked on it (/usr/bin/ls
    # neither) gets one; and, for the window, fortified calls: it calls
    # libc's fortifiable functions (memcpy, memset, poll) only with sizes
    # known at run time, so it has none to show.
    skips=(--nocfprotection)
    [ "$program" = zelvan ] && skips+=(--nofortify)
    check "hardening-check ${skips[*]} $program" hardening-check "${skips[@]}" "$binary"
    check "$program has no RUNPATH or RPATH" sh -c '! readelf -d "$1" | grep -Eq "\((RUNPATH|RPATH)\)"' sh "$binary"
    check "$program has no .comment section" sh -c '! readelf -S "$1" | grep -q "\.comment"' sh "$binary"
done

# -- the control fields
depends=$(dpkg-deb -f "$deb" Depends)
for library in libqt6core6 libqt6widgets6 libqt6serialport6 libc6; do
    check "Depends (from dpkg-shlibdeps) names $library" grep -q "$library" <<< "$depends"
done
check "Maintainer is set" test -n "$(dpkg-deb -f "$deb" Maintainer)"
check "Maintainer names the project" grep -q "^Zelvan " <<< "$(dpkg-deb -f "$deb" Maintainer)"
# One wording of the dialout advice: the programs', the pages', the package's.
dialout_advice='usermod -aG dialout $USER'
check "the description gives the dialout advice" grep -qF "$dialout_advice" <<< "$(dpkg-deb -f "$deb" Description)"

# -- the programs and manual pages of the unpacked package, without a display
for program in zelvan zelvan-cli zelvan-sim; do
    check "$program --version prints $program $version" \
        sh -c '[ "$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$1" --version)" = "$2" ]' \
        sh "$tree/usr/bin/$program" "$program $version"
    page=$tree/usr/share/man/man1/$program.1.gz
    check "the manual page of $program renders without warnings" \
        sh -c '! LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$1" 2>&1 >/dev/null | grep .' sh "$page"
done
for program in zelvan zelvan-cli; do
    check "the manual page of $program gives the dialout advice" \
        sh -c 'LC_ALL=C.UTF-8 MANWIDTH=80 man -E UTF-8 -l "$1" 2>/dev/null | grep -qF "$2"' sh "$tree/usr/share/man/man1/$program.1.gz" "$dialout_advice"
done

# -- help texts and manual pages: complete, and within 80 columns
run_by_name() { # PROGRAM [ARGUMENT...]: the unpacked program, called by its name without a display
    env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM PATH="$tree/usr/bin:$PATH" "$@"
}
within_80_columns() { # COMMAND...: succeeds, and no line of its output is wider than 80 columns
    local output
    output=$("$@") || return 1
    ! LC_ALL=C.UTF-8 grep -E '^.{81}' <<< "$output"
}
offers_no_help_all() { # PROGRAM: its --help does not list --help-all
    ! run_by_name "$1" --help | grep -e --help-all
}
refuses() { # COMMAND...: fails
    ! "$@"
}
page_text() { # PROGRAM: its unpacked manual page as an 80-column terminal shows it
    LC_ALL=C.UTF-8 MANWIDTH=80 man -E UTF-8 -l "$tree/usr/share/man/man1/$1.1.gz" 2>/dev/null
}
section_of() { # FILE HEADING: the lines of the section under HEADING
    awk -v heading="$2" '/^[^ ]/ { inside = $0 == heading; next } inside' "$1"
}
has_section() { # FILE HEADING
    grep -qxF "$2" "$1"
}
help_table() { # HEADING: the first column of that table in zelvan-cli --help
    run_by_name zelvan-cli --help | sed -n "/^$1:\$/,/^\$/s/^  \([^ ]\{1,\}\).*/\1/p"
}
commands_show_options() { # FILE: each command's part of COMMANDS names every option its help lists
    local commands=$1 command option missing=0
    for command in $(help_table Commands); do
        [ "$command" = help ] && continue
        # The command's subsection: from its heading to the next one.
        awk -v command="$command" '/^   [^ ]/ { inside = $1 == command; next } inside' "$commands" > "$work/command"
        if [ ! -s "$work/command" ]; then
            echo "no subsection for $command"
            missing=1
            continue
        fi
        for option in $(run_by_name zelvan-cli help "$command" | sed -n 's/^  \(-[^ ]*, \)\{0,1\}\(--[^ ,]*\).*/\2/p'); do
            [ "$option" = --help ] && continue
            grep -qe "^       $option\\b" -e "^       -., $option\\b" "$work/command" || { echo "$command: $option missing"; missing=1; }
        done
    done
    return $missing
}
exit_status_complete() { # FILE: EXIT STATUS holds each code of zelvan-cli --help's table
    local code missing=0
    for code in $(help_table 'Exit status'); do
        grep -qE "^       ${code//+/\\+}( |\$)" "$1" || { echo "exit status $code missing"; missing=1; }
    done
    return $missing
}

for program in zelvan zelvan-cli zelvan-sim; do
    check "$program --help fits 80 columns" within_80_columns run_by_name "$program" --help
    check "$program --help offers no --help-all" offers_no_help_all "$program"
done
# The window would take --help-all for a port name and open.
for program in zelvan-cli zelvan-sim; do
    check "$program refuses --help-all" refuses run_by_name "$program" --help-all
done
commands=$(help_table Commands)
check "zelvan-cli --help lists its commands" test -n "$commands"
for command in $commands; do
    check "zelvan-cli help $command fits 80 columns" within_80_columns run_by_name zelvan-cli help "$command"
done

for program in zelvan zelvan-cli zelvan-sim; do
    page=$work/$program.txt
    page_text "$program" > "$page"
    sections=(NAME SYNOPSIS DESCRIPTION OPTIONS FILES 'SEE ALSO')
    [ "$program" = zelvan-cli ] && sections+=(COMMANDS 'EXIT STATUS')
    for heading in "${sections[@]}"; do
        check "the manual page of $program has $heading" has_section "$page" "$heading"
    done
    check "the manual page of $program fits 80 columns (MANWIDTH=80)" within_80_columns cat "$page"
    section_of "$page" FILES > "$work/files-$program"
    check "FILES of $program points to /usr/share/doc/zelvan/" grep -q /usr/share/doc/zelvan/ "$work/files-$program"
done
check "FILES of zelvan-cli names the lock directory" grep -q /var/lock/ "$work/files-zelvan-cli"
check "FILES of zelvan names the lock directory" grep -q /var/lock/ "$work/files-zelvan"
section_of "$work/zelvan-cli.txt" COMMANDS > "$work/commands"
check "COMMANDS of zelvan-cli gives each command every option of its help" commands_show_options "$work/commands"
section_of "$work/zelvan-cli.txt" 'EXIT STATUS' > "$work/exit-status"
check "EXIT STATUS of zelvan-cli gives each code of its help" exit_status_complete "$work/exit-status"

# -- bash completion, run against the unpacked zelvan-cli
completion=$tree/usr/share/bash-completion/completions/zelvan-cli
mkdir "$work/files-dir"
touch "$work/files-dir/bridge.json" "$work/files-dir/bridge.bak"
complete_words() { # prints the candidates for the last of the words given
    bash -c '
        source /usr/share/bash-completion/bash_completion
        source "$1"
        shift
        COMP_WORDS=("$@")
        COMP_CWORD=$(($# - 1))
        COMP_LINE="$*"
        COMP_POINT=${#COMP_LINE}
        _zelvan_cli
        printf "%s\n" "${COMPREPLY[@]}"' sh "$completion" "$tree/usr/bin/zelvan-cli" "$@"
}
# Each case: the words typed (the last one being completed) | candidates
# that must be offered | candidates that must not be.
# @ stands for a scratch folder that holds bridge.json and bridge.bak.
while IFS='|' read -r words wanted unwanted; do
    words=${words//@/$work/files-dir} wanted=${wanted//@/$work/files-dir} unwanted=${unwanted//@/$work/files-dir}
    read -ra typed <<< "$words"
    [[ $words == *' ' ]] && typed+=("")
    offered=$(complete_words "${typed[@]}" | sort | tr '\n' ' ')
    missing=() extra=()
    for word in $wanted; do [[ " $offered " == *" $word "* ]] || missing+=("$word"); done
    for word in $unwanted; do [[ " $offered " == *" $word "* ]] && extra+=("$word"); done
    if [ ${#missing[@]} -eq 0 ] && [ ${#extra[@]} -eq 0 ]; then
        ok "completion of \"zelvan-cli $words\""
    else
        fail "completion of \"zelvan-cli $words\": offered [$offered], missing [${missing[*]}], not wanted [${extra[*]}]"
    fi
done <<'EOF'
 |info read write reset status ports bit-timing help|--port
re|read reset|info write
-|--help --version|info
--version |info read|
info -|--port --help|--yes --watch
read --p|--port|--help
reset -|--yes --port|--watch
status --|--watch --count --port|--yes
help |info read write reset status ports bit-timing help|--help
write -p ttyS0 @/bridge.j|@/bridge.json|@/bridge.bak
read --port ttyS0 @/b|@/bridge.json @/bridge.bak|
read --port ttyS0 @/bridge.json @/b||@/bridge.bak
bogus ||info
EOF

echo "== $failures failed"
[ "$failures" -eq 0 ]
