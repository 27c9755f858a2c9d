#!/usr/bin/env bash
# The batch mode of the real program: what it prints, to which stream, and its exit code,
# with no display. Usage: BatchTest.sh PROGRAM
set -uo pipefail
program=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
unset DISPLAY WAYLAND_DISPLAY
export QT_QPA_PLATFORM= # nothing of Qt's platform may be needed
failures=0

# expect NAME LOCALE CODE STDOUT STDERR -- ARGUMENTS...
expect() {
    local name=$1 locale=$2 code=$3 out=$4 err=$5
    shift 6
    local actual=0
    LC_ALL=$locale "$program" "$@" > "$work/out" 2> "$work/err" || actual=$?
    if [ "$actual" != "$code" ] || [ "$(cat "$work/out")" != "$out" ] ||
        [ "$(cat "$work/err")" != "$err" ]; then
        echo "FAIL: $name: exit $actual, stdout:"; cat "$work/out"
        echo "stderr:"; cat "$work/err"
        failures=$((failures + 1))
    else
        echo "ok: $name"
    fi
}

# The matrix the window starts with, as the window saves it under each locale.
printf '0,5;0,2;0,3;0\n0,5;0;0,3;0,2\n1;0;0;0\n1;0;0;0\n' > "$work/default-ru.csv"
printf '0.5;0.2;0.3;0\n0.5;0;0.3;0.2\n1;0;0;0\n1;0;0;0\n' > "$work/default-en.csv"
printf '0,5;0,2;0,3\n0,5;0;0,3\n1;0;0\n' > "$work/cut.csv"
printf '0,5;0,5\n1\n' > "$work/ragged.csv"

expect "three presses, comma locale" ru_RU.UTF-8 0 $'33,71\n36,49\n43,5' "" -- \
    --matrix "$work/default-ru.csv" --experiments 100 --runs 3
expect "a period file under a comma locale, with the exact mean" ru_RU.UTF-8 0 \
    $'33,71\n39' "" -- --matrix "$work/default-en.csv" --experiments 100 --exact
expect "JSON under a period locale" en_US.UTF-8 0 \
    '{"means": [33.71, 36.49, 43.5], "exact": 39}' "" -- \
    --matrix "$work/default-ru.csv" --experiments 100 --runs 3 --json --exact
expect "single experiments" ru_RU.UTF-8 0 $'22\n35\n10\n13\n10' "" -- \
    --matrix "$work/default-ru.csv" --experiments 1 --runs 5
expect "a refused matrix" ru_RU.UTF-8 1 "" \
    "Сумма вероятностей в строке 2 равна 0,8, а должна быть равна 1." -- \
    --matrix "$work/cut.csv" --experiments 100
expect "a ragged file" ru_RU.UTF-8 1 "" \
    "Файл «$work/ragged.csv», строка 2: в строке 1 чисел, а у квадратной матрицы из 2 строк должно быть 2." -- \
    --matrix "$work/ragged.csv" --experiments 100
expect "no experiments" ru_RU.UTF-8 1 "" "Invalid floating point operation." -- \
    --matrix "$work/default-ru.csv" --experiments 0
expect "a count that is no integer" ru_RU.UTF-8 1 "" "''x'' is not a valid integer value." -- \
    --matrix "$work/default-ru.csv" --experiments x
expect "an unknown argument" ru_RU.UTF-8 2 "" \
    $'MarkovSim: неизвестный аргумент «--fast»\nСправка: MarkovSim --help' -- \
    --matrix "$work/default-ru.csv" --experiments 100 --fast
expect "no matrix" ru_RU.UTF-8 2 "" \
    $'MarkovSim: нужны --matrix и --experiments\nСправка: MarkovSim --help' -- \
    --experiments 100

LC_ALL=ru_RU.UTF-8 "$program" --help | grep -q "^Использование: MarkovSim --matrix" &&
    echo "ok: help" || { echo "FAIL: help"; failures=$((failures + 1)); }
"$program" --version | grep -qx "MarkovSim [0-9.]*" &&
    echo "ok: version" || { echo "FAIL: version"; failures=$((failures + 1)); }

[ "$failures" -eq 0 ]
