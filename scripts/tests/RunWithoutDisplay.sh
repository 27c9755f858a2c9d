#!/usr/bin/env bash
# scripts/run on a machine without a display says so first, and installs and builds nothing.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Every command that installing or building would run only notes that it was called.
mkdir "$work/bin"
for command in apt-get dpkg-query sudo cmake ninja locale-gen; do
    printf '#!/bin/sh\necho %s >> "%s/called"\n' "$command" "$work" > "$work/bin/$command"
    chmod +x "$work/bin/$command"
done

status=0
env -u DISPLAY -u WAYLAND_DISPLAY PATH="$work/bin:$PATH" "$root/scripts/run" \
    > "$work/out" 2>&1 || status=$?
cat "$work/out"
[ "$status" -ne 0 ] || { echo "FAIL: scripts/run succeeded without a display"; exit 1; }
grep -q "There is no display" "$work/out" || { echo "FAIL: no word about the display"; exit 1; }
if [ -s "$work/called" ]; then
    echo "FAIL: before saying so it ran: $(tr '\n' ' ' < "$work/called")"
    exit 1
fi
echo "scripts/run stopped at once without a display"
