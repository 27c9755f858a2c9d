#!/usr/bin/env bash
# What Orca, the screen reader, says to a student who walks an experiment step by step,
# moves the slider of «После k шагов», reads the solution's tables and opens the user's guide
# with the keyboard: the real program in a virtual display of its own, with Orca in a D-Bus
# session of its own, which speaks through no speech server and writes what it would have said
# to its debug log, read here. Each key's words are checked in the order Orca says them, so
# that a word of a control the focus moved to fails too.
# Exits 77 (skipped) where Orca, Xvfb, xdotool or dbus-run-session is not installed.
# Usage: ScreenReaderTest.sh PROGRAM LOCALE DECIMAL-SEPARATOR
set -uo pipefail

if [ "${MARKOV_IN_SESSION:-}" != 1 ]; then
    for tool in orca Xvfb xdotool dbus-run-session; do
        if ! command -v "$tool" > /dev/null; then
            echo "SKIPPED: $tool is not installed (scripts/packages.sh lists it)"
            exit 77
        fi
    done
    work=$(mktemp -d)
    trap 'kill "$xvfb" 2> /dev/null; wait "$xvfb" 2> /dev/null; rm -rf "$work"' EXIT
    # A display no other test or desktop uses: Xvfb picks a free one and names it.
    Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp 3> "$work/display" \
        2> "$work/xvfb.log" &
    xvfb=$!
    for _ in $(seq 100); do
        [ -s "$work/display" ] && break
        sleep 0.1
    done
    if [ ! -s "$work/display" ]; then
        echo "FAIL: Xvfb did not start"; cat "$work/xvfb.log"; exit 1
    fi
    # The session's daemons write their errors to its log, the test its own to stdout.
    # Within CTest's limit, so that a hang still shows what was heard until then.
    DISPLAY=:$(cat "$work/display") MARKOV_IN_SESSION=1 MARKOV_WORK=$work \
        timeout -k 10 150 dbus-run-session -- bash "$0" "$@" 2> "$work/session.log"
    code=$?
    [ $code -eq 124 ] && echo "FAIL: no end after 150 s"
    [ $code -ne 0 ] && [ $code -ne 77 ] && sed 's/^/session: /' "$work/session.log"
    exit $code
fi

exec 2>&1
program=$(realpath "$1")
locale=$2
separator=$3
work=$MARKOV_WORK
log=$work/orca.log
export XDG_RUNTIME_DIR=$work/runtime HOME=$work/home
mkdir -m 700 "$XDG_RUNTIME_DIR" && mkdir "$HOME" "$work/prefs"
pids=()
# Orca may take its time to leave, or not leave at all, on a TERM: a KILL after 5 s.
running() {
    local pid
    for pid in "${pids[@]}"; do
        grep -qs '^State:[[:space:]]*[^Z]' "/proc/$pid/status" && return 0
    done
    return 1
}
stop() {
    [ ${#pids[@]} -eq 0 ] && return
    kill "${pids[@]}" 2> /dev/null
    for _ in $(seq 50); do
        running || break
        sleep 0.1
    done
    if running; then
        echo "(a KILL for what did not stop on a TERM: $(ps -o comm= -p "${pids[*]}" | xargs))"
        kill -KILL "${pids[@]}" 2> /dev/null
    fi
    wait
}
trap stop EXIT

# Orca as /usr/bin/orca starts it, but with its log written line by line, as it goes, and
# without its refusal to start beside another Orca of the same user (another run of this
# test, or the user's own), which has a session and a display of its own. Its own words in
# English, whatever the desktop's language; no speech server, even where one would start.
orca_python=$(head -n 1 "$(command -v orca)" | sed 's/^#! *//')
LC_ALL=C.UTF-8 LANGUAGE=C SPEECHD_ADDRESS=unix_socket:$work/no-speech SPEECHD_CMD=/bin/false \
    "$orca_python" -c '
import sys
from orca import debug
debug.debugLevel = debug.LEVEL_ALL
debug.eventDebugLevel = debug.LEVEL_OFF
debug.debugFile = open(sys.argv[1], "w", buffering=1)
launcher = {"__name__": "orca_under_test", "__file__": sys.argv[2]}
exec(compile(open(sys.argv[2]).read(), sys.argv[2], "exec"), launcher)
launcher["otherOrcas"] = lambda: []
sys.argv = ["orca", "--user-prefs", sys.argv[3]]
sys.exit(launcher["main"]())
' "$log" "$(command -v orca)" "$work/prefs" > "$work/orca.out" 2>&1 &
pids+=($!)

# What Orca said, one utterance a line, without the names of the keys pressed (which end
# in a space); `heard` of them are taken.
heard=0
said() {
    sed -n "s/^.* - SPEECH OUTPUT: '\(.*\)' \?{.*$/\1/p" "$log" 2> /dev/null | grep -v ' $'
}
fail() {
    echo "FAIL: $1"
    echo "Orca's last words, the last first:"
    said | tail -n 20 | tac | sed 's/^/    /'
    exit 1
}
# next [TENTHS]: the next utterance, waited for up to 30 s (or TENTHS of a second), in $next.
next() {
    for _ in $(seq "${1:-300}"); do
        next=$(said | sed -n "$((heard + 1))p")
        if [ -n "$next" ]; then
            heard=$((heard + 1))
            return 0
        fi
        sleep 0.1
    done
    return 1
}
# hear TEXT: the next utterance is TEXT. hear_start PREFIX [SUFFIX]: it begins and ends so.
hear() {
    next || fail "heard nothing, waiting for «$1»"
    [ "$next" = "$1" ] || fail "heard «$next», not «$1»"
    echo "ok: heard «$next»"
}
hear_start() {
    next || fail "heard nothing, waiting for «$1…»"
    [[ "$next" == "$1"* && "$next" == *"${2:-}" ]] || fail "heard «$next», not «$1…${2:-}»"
    echo "ok: heard «$next»"
}
# skip_to TEXT: utterances are passed over until TEXT.
skip_to() {
    while next; do
        [ "$next" = "$1" ] && return 0
    done
    fail "never heard «$1»"
}
press() {
    xdotool key "$1"
}
# reach KEY TEXT: KEY pressed until the control Orca names TEXT has the focus, 12 times at
# most, each once Orca has been silent for 5 s or named another control: the way there is
# not what this test is about.
reach() {
    for _ in $(seq 12); do
        press "$1"
        while next 50; do
            [ "$next" = "$2" ] && return 0
            [[ "$next" == *" push button." || "$next" == *" page tab list." ||
                "$next" == *" text." || "$next" == "Матрица переходных вероятностей." ]] && break
        done
    done
    fail "found no «$2» by $1"
}

# Orca speaks once it is ready, and then the program's first control.
skip_to "Screen reader on."
QT_ACCESSIBILITY=1 QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_QPA_PLATFORM=xcb LC_ALL=$locale \
    "$program" > "$work/program.out" 2>&1 &
pids+=($!)
skip_to "Матрица переходных вероятностей."

# The walk, from the tab «Граф» before any run: opened, it names its step button and reads
# the start; each step is read at the button pressed; the end is read at «Сначала», where the
# focus goes as «Шаг» turns grey.
reach shift+Tab "Распределение page tab list."
press Right
press Right
skip_to "Граф page tab."
reach Tab "Опыт по шагам push button."
press space
hear "Шаг push button."
hear "Шаг 0: опыт начинается в состоянии 1."
press space
hear_start "Шаг 1: из состояния 1 число 0${separator}"
press Right # the walk's key for a step
hear_start "Шаг 2: из состояния "
press End
hear "Сначала push button."
hear_start "Шаг 22: " ". Опыт закончился в состоянии 4 за 22 перехода: 22 рубля."
# Left and come back to, «Сначала» says its name alone: the sentence it carried went with the
# focus. Pressed, where the focus stays, it has the start read again, and again at a second
# press; then → steps on.
press Tab
hear "Закрыть push button."
press shift+Tab
hear "Сначала push button."
press space
hear "Шаг 0: опыт начинается в состоянии 1."
press space
hear "Шаг 0: опыт начинается в состоянии 1."
press Right
hear_start "Шаг 1: из состояния 1 число 0${separator}"
press Escape
hear "Опыт по шагам push button."

# «После k шагов» after a run: k and its line at each key, the focus on the slider.
reach Tab "Смоделировать push button."
press space
reach shift+Tab "После k шагов push button."
next # its tooltip
press space
hear "Шаг k slider 0."
hear_start "после 0 шагов: ещё идут 1"
press Right
hear "1"
hear_start "после 1 шага: ещё идут 1"
press Right
hear "2"
hear_start "после 2 шагов: ещё идут 0${separator}96"
press End
next || fail "heard nothing after End"
[[ "$next" =~ ^[0-9]+$ ]] || fail "heard «$next», not the slider's last k"
hear_start "после $next "

# The page «Решение» after the run: its first table by its name, then its cells as the arrows
# go.
reach shift+Tab "Граф page tab list."
press Right
hear "Решение page tab."
press Tab
skip_to "Матрица Q."
hear "table with 3 rows 4 columns."
hear_start "Q — вероятности переходов между переходными состояниями"
press Down
hear "2."
hear "1/2 = 0${separator}5."
hear "0."
hear "3/10 = 0${separator}3."
press Right
hear "1 column header 1/2 = 0${separator}5."

# The user's guide by F1: its window by its title, the text by its name; Tab names the link
# it reaches (the contents' first two), and Enter the section the link led to.
press F1
hear "Справка — Моделирование цепи Маркова."
hear "Руководство пользователя label."
press Tab
hear "Ссылка: Окно программы."
press Tab
hear "Ссылка: Матрица переходов."
press Return
hear "Раздел: Матрица переходов."
press Escape

echo "All heard as expected"
