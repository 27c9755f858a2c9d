#!/usr/bin/env bash
# The manual pages as man shows them: the Russian one renders without a warning, as the
# English one does, and both name every option the batch mode's help lists, each option
# described under a heading of its own in both.
# Usage: ManualPagesTest.sh PROGRAM ENGLISH_PAGE RUSSIAN_PAGE
set -uo pipefail
program=$1
english=$2
russian=$3
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# The page as text, without bold's overstrikes or words hyphenated at a line's end, hyphens
# and minus signs written as the help writes them; col too reads UTF-8 whatever the caller's
# locale (under none, it drops every Cyrillic letter).
render() {
    LC_ALL=C.UTF-8 MANROFFSEQ='' MANROFFOPT='-rHY=0' MANWIDTH=80 \
        man --warnings -E UTF-8 -l -Tutf8 "$1" 2>"$2" | LC_ALL=C.UTF-8 col -b |
        sed 's/\xe2\x88\x92/-/g; s/\xe2\x80\x90/-/g'
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
options=$(LC_ALL=C.UTF-8 "$program" --help | grep -oE '(^|[[:space:]])--?[a-z]+' | tr -d ' ' |
    sort -u)
[ -n "$options" ] || fail "the help lists no option"
for page in "$english" "$russian"; do
    render "$page" "$work/warnings" >"$work/text"
    [ -s "$work/warnings" ] && fail "$page: $(cat "$work/warnings")"
    [ -s "$work/text" ] || fail "$page renders empty"
    for option in $options; do
        grep -qe "$option\b" "$work/text" || fail "$page does not name $option"
    done
done
# Each option has its heading (.TP, then the option) in both pages.
headed() { grep -A1 '^\.TP' "$1" | grep -oE '\\-\\-[a-z]+|\\-h' | sort -u; }
[ "$(headed "$english")" = "$(headed "$russian")" ] ||
    fail "the pages describe different options: $(diff <(headed "$english") <(headed "$russian") | tr '\n' ' ')"
# Russian text, not a copy of the English one.
grep -q 'ПАРАМЕТРЫ' <(render "$russian" /dev/null) || fail "$russian has no section ПАРАМЕТРЫ"
[ "$failures" = 0 ] && echo "ok: both pages" || exit 1
