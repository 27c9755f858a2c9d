#!/usr/bin/env bash
# scripts/run on a machine without a display says so first, and installs and builds nothing;
# the command it gives to run in a virtual display is one its user can type: as root, through
# sudo, or, for a user without sudo, the install left to root.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Every command that installing or building would run only notes that it was called.
mkdir "$work/bin"
for command in apt-get dpkg-query sudo cmake ninja locale-gen xvfb-run xauth; do
    printf '#!/bin/sh\necho %s >> "%s/called"\n' "$command" "$work" > "$work/bin/$command"
    chmod +x "$work/bin/$command"
done
# The only other commands found: a shell, dirname, and an id that says the uid asked for.
# Nothing of this machine's own sudo or Xvfb is in the way.
mkdir "$work/tools"
ln -s "$(command -v bash)" "$work/tools/bash"
ln -s "$(command -v dirname)" "$work/tools/dirname"

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# uid, the commands there are (of sudo, xvfb-run, xauth), what the lines indented must say,
# what they must not.
cases=(
    "0|sudo|apt-get install xvfb xauth && xvfb-run -a scripts/run|sudo"
    "1000|sudo|sudo apt-get install xvfb xauth && xvfb-run -a scripts/run|"
    "1000||apt-get install xvfb xauth|sudo"
    "1000|sudo xvfb-run xauth|xvfb-run -a scripts/run|apt-get"
    "0|xvfb-run|apt-get install xvfb xauth && xvfb-run -a scripts/run|sudo"
)
for case in "${cases[@]}"; do
    IFS='|' read -r uid present wanted unwanted <<< "$case"
    rm -rf "$work/path" "$work/called"
    mkdir "$work/path"
    for command in $present apt-get dpkg-query cmake ninja locale-gen; do
        ln -s "$work/bin/$command" "$work/path/$command"
    done
    printf '#!/bin/sh\n[ "$1" = -u ] && echo %s\n' "$uid" > "$work/path/id"
    chmod +x "$work/path/id"

    status=0
    env -u DISPLAY -u WAYLAND_DISPLAY PATH="$work/path:$work/tools" "$root/scripts/run" \
        > "$work/out" 2>&1 || status=$?
    label="uid $uid, with «$present»"
    [ "$status" -ne 0 ] || fail "$label: scripts/run succeeded without a display"
    grep -q "There is no display" "$work/out" || fail "$label: no word about the display"
    grep -qxF "    $wanted" "$work/out" || { fail "$label: no line «$wanted»"; cat "$work/out"; }
    if [ -n "$unwanted" ] && grep '^    ' "$work/out" | grep -qF "$unwanted"; then
        fail "$label: a command with «$unwanted»"
        cat "$work/out"
    fi
    if [ -s "$work/called" ]; then
        fail "$label: before saying so it ran: $(tr '\n' ' ' < "$work/called")"
    fi
done
[ "$failures" -eq 0 ] || exit 1
echo "scripts/run stopped at once without a display, with a command each user can type"
