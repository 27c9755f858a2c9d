#!/usr/bin/env bash
# The batch mode of the real program: what it prints, to which stream, and its exit code,
# with no display. Usage: BatchTest.sh PROGRAM
set -uo pipefail
program=$(realpath "$1") # some cases run in the work folder
work=$(mktemp -d)
trap 'umount "$work"/disk-* 2> /dev/null; rm -rf "$work"' EXIT
unset DISPLAY WAYLAND_DISPLAY
export QT_QPA_PLATFORM= # nothing of Qt's platform may be needed
failures=0
ulimit -c 0 # the start that must fail as Qt fails leaves no core file

# check NAME CONDITION: a test the condition decides.
check() {
    if eval "$2"; then echo "ok: $1"; else echo "FAIL: $1"; failures=$((failures + 1)); fi
}

# expect NAME LOCALE CODE STDOUT STDERR -- ARGUMENTS...
expect() {
    local name=$1 locale=$2 code=$3 out=$4 err=$5
    shift 6
    local actual=0
    LC_ALL=$locale timeout 60 "$program" "$@" > "$work/out" 2> "$work/err" || actual=$?
    if [ "$actual" != "$code" ] || [ "$(${EXPECT_FILTER:-cat} < "$work/out")" != "$out" ] ||
        [ "$(cat "$work/err")" != "$err" ]; then
        echo "FAIL: $name: exit $actual, stdout:"; cat "$work/out"
        echo "stderr:"; cat "$work/err"
        failures=$((failures + 1))
    else
        echo "ok: $name"
    fi
}

# The JSON without its rows of results, which cases of their own check.
without_rows() { sed -E 's/"rows": \[.*\], "endings"/"endings"/'; }

# The matrix the window starts with, as the window saves it under each locale.
printf '0,5;0,2;0,3;0\n0,5;0;0,3;0,2\n1;0;0;0\n1;0;0;0\n' > "$work/default-ru.csv"
printf '0.5;0.2;0.3;0\n0.5;0;0.3;0.2\n1;0;0;0\n1;0;0;0\n' > "$work/default-en.csv"
printf '0,5;0,2;0,3\n0,5;0;0,3\n1;0;0\n' > "$work/cut.csv"
printf '0,5;0,5\n1\n' > "$work/ragged.csv"
printf '0,5;10\n1;0\n' > "$work/sum.csv"
printf '0,5;0,5\n1;\033[2J\033[31m\n' > "$work/escapes.csv"
printf '0,5;0,5\n1;"0,5\000"\n' > "$work/nul.csv"
printf '\357\273\2770,5;0,5\r\n1;0\r\n' > "$work/bom.csv"
printf '0,5;0,5\n;\n' > "$work/template.csv"
printf '0,999;0,001\n0;1\n' > "$work/coin.csv"
printf '0,5;0,5\n0;1\n' > "$work/halves.csv"
printf '0,999999999;0,000000001\n0;1\n' > "$work/tiny.csv"
printf '0,9999999999;0,0000000001\n0;1\n' > "$work/tinier.csv"
printf '1/2;1/5;3/10;0\n 1 / 2 ;0;3/10;1/5\n1;0;0;0\n1;0;0;0\n' > "$work/fractions.csv"
printf '1/2;1/2\n1;3/00\n' > "$work/zero-denominator.csv"
printf '1/2;1//2\n1;0\n' > "$work/two-slashes.csv"
mkfifo "$work/fifo.csv"

expect "three presses, comma locale" ru_RU.UTF-8 0 $'33,71\n36,49\n43,5' "" -- \
    --matrix "$work/default-ru.csv" --experiments 100 --runs 3
expect "a period file under a comma locale, with the exact mean" ru_RU.UTF-8 0 \
    $'33,71\n39' "" -- --matrix "$work/default-en.csv" --experiments 100 --exact
EXPECT_FILTER=without_rows expect "JSON under a period locale" en_US.UTF-8 0 \
    '{"means": [33.71, 36.49, 43.5], "exact": 39, "endings": [{"row": 4, "shares": [1, 1, 1], "exact": 1}]}' "" -- \
    --matrix "$work/default-ru.csv" --experiments 100 --runs 3 --json --exact
# The rows of the last run as the window's panel and report show them, numbers with a
# period; the exact ones only with --exact, as the window's box shows them.
LC_ALL=ru_RU.UTF-8 "$program" --matrix "$work/default-ru.csv" --experiments 100 --json --exact \
    > "$work/rows.json" 2> "$work/err"
row() { python3 -c 'import json,sys; r={x["key"]: x for x in json.load(open(sys.argv[1]))["rows"]}; print(r[sys.argv[2]].get("value", r[sys.argv[2]].get("cells")))' "$@"; }
check "the JSON's rows, in the panel's order" \
    '[ "$(python3 -c "import json; print(\" \".join(x[\"key\"] for x in json.load(open(\"$work/rows.json\"))[\"rows\"]))")" = "exact_mean interval deviation exact_deviation median exact_median quartiles exact_quartiles endings states" ]'
check "the JSON's figures of the first press" \
    '[ "$(row "$work/rows.json" interval)" = "от 27.9 до 39.5" ] && [ "$(row "$work/rows.json" deviation)" = "в 100 опытах: 29.06" ] && [ "$(row "$work/rows.json" exact_deviation)" = "точно: 37.88" ] && [ "$(row "$work/rows.json" exact_median)" = "точно: 27" ]'
LC_ALL=ru_RU.UTF-8 "$program" --matrix "$work/default-ru.csv" --experiments 100 --json \
    > "$work/rows-plain.json" 2> "$work/err"
check "without --exact no exact row or column in the JSON" \
    '! grep -q "\"exact\": true\|Точно\|точно" "$work/rows-plain.json" && [ "$(row "$work/rows-plain.json" endings)" = "[['"'"'4'"'"', '"'"'1.00'"'"']]" ]'
expect "single experiments" ru_RU.UTF-8 0 $'22\n35\n10\n13\n10' "" -- \
    --matrix "$work/default-ru.csv" --experiments 1 --runs 5
expect "a refused matrix" ru_RU.UTF-8 1 "" \
    "Сумма вероятностей в строке 2 равна 0,8, а должна быть равна 1." -- \
    --matrix "$work/cut.csv" --experiments 100
expect "a ragged file" ru_RU.UTF-8 1 "" \
    "Файл «$work/ragged.csv», строка 2: в строке 1 ячейка, а у квадратной матрицы из 2 строк должно быть 2 ячейки." -- \
    --matrix "$work/ragged.csv" --experiments 100
# A count is decimal digits after any leading spaces, from 1 to 2147483647, as a seed is; the
# matrix is not even read. A sign, hexadecimal (StrToInt's "0x", "x" and "$") or an exponent
# would run a number of presses no one wrote: "$3" is a shell's variable left unexpanded.
for count in 0 -1 -2147483648 2147483648 0xFFFFFFFF x -0xFFFFFFFF '-$FFFFFFFE' ' -x80000001' -0 \
    0x3 x3 X3 '$3' 0x10 +1 1e3 '' ' ' '1 ' 1.0 18446744073709551617; do
    for option in --experiments --runs; do
        expect "$option «$count»" ru_RU.UTF-8 2 "" \
            "MarkovSim: $option: «$count» — не целое число от 1 до 2147483647"$'\nСправка: MarkovSim --help' -- \
            --matrix "$work/missing.csv" --experiments 1 "$option" "$count"
    done
done
expect "leading spaces and zeros are a count" ru_RU.UTF-8 0 $'22\n35' "" -- \
    --matrix "$work/default-ru.csv" --experiments ' 1' --runs 002
expect "--runs 0" en_US.UTF-8 2 "" \
    $'MarkovSim: --runs: «0» — не целое число от 1 до 2147483647\nСправка: MarkovSim --help' -- \
    --matrix "$work/default-ru.csv" --experiments 1 --runs 0

# The generator's state before the first draw, worked out here without the program. On
# halves.csv an experiment ends at the first draw above 1/2, seed > 2^31 (a draw of exactly
# 1/2 stays in row 1), so the mean of N experiments from SEED is the number of draws until
# the N-th such seed, divided by N. Prints it as the program does under ru_RU (N = 1000).
halves_mean() {
    local seed=$1 draws=0 ended=0
    while [ $ended -lt 1000 ]; do
        seed=$(((seed * 134775813 + 1) & 0xFFFFFFFF)) draws=$((draws + 1))
        [ $seed -gt 2147483648 ] && ended=$((ended + 1))
    done
    local fraction
    fraction=$(printf '%03d' $((draws % 1000)) | sed 's/0*$//')
    echo "$((draws / 1000))${fraction:+,$fraction}"
}
# Leading spaces as a count takes them; the largest state is whole, not cut to 31 bits.
seed_values=(0 1 2147483648 2731882410 4294967295 ' 7' 007)
seed_states=(0 1 2147483648 2731882410 4294967295 7 7)
for i in "${!seed_values[@]}"; do
    expect "--seed «${seed_values[$i]}» is the state before the first draw" ru_RU.UTF-8 0 \
        "$(halves_mean "${seed_states[$i]}")" "" -- \
        --matrix "$work/halves.csv" --experiments 1000 --seed "${seed_values[$i]}"
done
# Only decimal digits: a sign, hexadecimal or an exponent would name a state other than the
# one a report printed. 18446744073709551623 is 2^64 + 7, which a sum that overflowed would
# take for 7.
for seed in 4294967296 -1 -0 +7 0x10 '$10' 1e3 '' ' ' '7 ' 18446744073709551623 -h; do
    expect "--seed «$seed»" ru_RU.UTF-8 2 "" \
        "MarkovSim: --seed: «$seed» — не целое число от 0 до 4294967295"$'\nСправка: MarkovSim --help' -- \
        --matrix "$work/halves.csv" --experiments 1000 --seed "$seed"
done
LC_ALL=ru_RU.UTF-8 "$program" --matrix "$work/default-ru.csv" --experiments 100 --runs 3 \
    > "$work/unseeded" 2> "$work/err"
expect "no --seed is --seed 0" ru_RU.UTF-8 0 "$(cat "$work/unseeded")" "" -- \
    --matrix "$work/default-ru.csv" --experiments 100 --runs 3 --seed 0
# As every option given twice, the last one counts; each is checked.
expect "the last --seed counts" ru_RU.UTF-8 0 "$(halves_mean 2731882410)" "" -- \
    --matrix "$work/halves.csv" --experiments 1000 --seed 5 --seed 2731882410
expect "a wrong --seed before a good one" ru_RU.UTF-8 2 "" \
    $'MarkovSim: --seed: «x» — не целое число от 0 до 4294967295\nСправка: MarkovSim --help' -- \
    --matrix "$work/halves.csv" --experiments 1000 --seed x --seed 0
# A later press checked on its own: from the state the first press left (one draw a
# transition, so 100 × its mean draws from 0), --seed gives the presses that followed it.
draws=$(LC_ALL=C "$program" --matrix "$work/default-ru.csv" --experiments 100 |
    awk '{ printf "%.0f", $1 * 100 }')
after_first=0
for ((k = 0; k < draws; k++)); do after_first=$(((after_first * 134775813 + 1) & 0xFFFFFFFF)); done
expect "--seed at the state after the first press gives the next presses" ru_RU.UTF-8 0 \
    "$(tail -n 2 "$work/unseeded")" "" -- \
    --matrix "$work/default-ru.csv" --experiments 100 --runs 2 --seed "$after_first"
EXPECT_FILTER=without_rows expect "--seed in JSON" en_US.UTF-8 0 \
    "{\"means\": [$(tail -n 2 "$work/unseeded" | tr , . | paste -sd, | sed 's/,/, /')], \"endings\": [{\"row\": 4, \"shares\": [1, 1]}]}" "" -- \
    --matrix "$work/default-ru.csv" --experiments 100 --runs 2 --seed "$after_first" --json
expect "an unknown argument" ru_RU.UTF-8 2 "" \
    $'MarkovSim: неизвестный аргумент «--fast»\nСправка: MarkovSim --help' -- \
    --matrix "$work/default-ru.csv" --experiments 100 --fast
# A value is a value, even one that looks like an option: "--matrix -h" names a file, and
# only -h or --help where an option stands asks for the help.
expect "--matrix -h reads the file «-h»" ru_RU.UTF-8 1 "" \
    "Не удалось прочитать файл «-h»: нет такого файла." -- \
    --matrix -h --experiments 1
expect "--experiments --help is a count" ru_RU.UTF-8 2 "" \
    $'MarkovSim: --experiments: «--help» — не целое число от 1 до 2147483647\nСправка: MarkovSim --help' -- \
    --matrix "$work/default-ru.csv" --experiments --help
cp "$work/default-ru.csv" "$work/-h"
cd "$work" || exit 1
expect "a file named «-h»" ru_RU.UTF-8 0 "33,71" "" -- --matrix -h --experiments 100

# MARKOV_DRAW_PATH, for testing only: every way draws the same means (10^5 experiments, so
# that the run goes parallel), and a way the processor lacks or the chain cannot take is
# refused before the first mean, never drawn another way.
has() { grep -qw "$1" /proc/cpuinfo; }
LC_ALL=ru_RU.UTF-8 "$program" --matrix "$work/default-ru.csv" --experiments 100000 --runs 2 \
    > "$work/automatic"
for way in automatic plain scalar bmi2 registers; do
    refusal=""
    code=0
    if { [ "$way" = bmi2 ] && ! has bmi2; } || { [ "$way" = registers ] && ! has avx512f; }; then
        refusal="MARKOV_DRAW_PATH: у этого процессора нет способа «$way»."
        code=1
    fi
    MARKOV_DRAW_PATH=$way expect "MARKOV_DRAW_PATH=$way on the default chain" ru_RU.UTF-8 "$code" \
        "$([ "$code" = 0 ] && cat "$work/automatic")" "$refusal" -- \
        --matrix "$work/default-ru.csv" --experiments 100000 --runs 2
done
if has avx512f; then
    refusal="MARKOV_DRAW_PATH: эту цепь не разыграть способом «gathers»."
else
    refusal="MARKOV_DRAW_PATH: у этого процессора нет способа «gathers»."
fi
MARKOV_DRAW_PATH=gathers expect "gathers refused on the default chain" ru_RU.UTF-8 1 "" \
    "$refusal" -- --matrix "$work/default-ru.csv" --experiments 100000
MARKOV_DRAW_PATH=avx512 expect "an unknown MARKOV_DRAW_PATH" ru_RU.UTF-8 1 "" \
    "MARKOV_DRAW_PATH: нет способа «avx512»; есть automatic, plain, scalar, bmi2, gathers, registers." \
    -- --matrix "$work/default-ru.csv" --experiments 100
cd - > /dev/null || exit 1
LC_ALL=ru_RU.UTF-8 "$program" --matrix -h --help > "$work/out" 2>&1
check "--help after --matrix -h" '[ $? = 0 ] && grep -q "^Использование: MarkovSim --matrix" "$work/out"'
expect "no matrix" ru_RU.UTF-8 2 "" \
    $'MarkovSim: нужны --matrix и --experiments\nСправка: MarkovSim --help' -- \
    --experiments 100
expect "--exact never describes a matrix the run would refuse" ru_RU.UTF-8 1 "" \
    "Сумма вероятностей в строке 1 равна 10,5, а должна быть равна 1." -- \
    --matrix "$work/sum.csv" --experiments 1 --exact --json
# The default chain written in fractions: each is the double its decimal is, so the run is
# the same, under either locale.
expect "fractions in a file, comma locale" ru_RU.UTF-8 0 $'33,71\n36,49\n43,5\n39' "" -- \
    --matrix "$work/fractions.csv" --experiments 100 --runs 3 --exact
expect "fractions in a file, period locale" en_US.UTF-8 0 $'33.71\n36.49\n43.5\n39' "" -- \
    --matrix "$work/fractions.csv" --experiments 100 --runs 3 --exact
expect "a zero denominator, named" ru_RU.UTF-8 1 "" \
    "В строке 2, столбце 2 матрицы стоит «3/00»: знаменатель дроби равен нулю." -- \
    --matrix "$work/zero-denominator.csv" --experiments 1
expect "two slashes: no fraction, no number" en_US.UTF-8 1 "" \
    "В строке 1, столбце 2 матрицы стоит «1//2», а не число." -- \
    --matrix "$work/two-slashes.csv" --experiments 1
expect "a cell that is no number, named" ru_RU.UTF-8 1 "" \
    "В строке 2, столбце 1 матрицы стоит «», а не число." -- \
    --matrix "$work/template.csv" --experiments 1
# Nothing of the file reaches the terminal raw: the escapes are shown, not obeyed.
expect "escape sequences in a cell" ru_RU.UTF-8 1 "" \
    'В строке 2, столбце 2 матрицы стоит «\x1B[2J\x1B[31m», а не число.' -- \
    --matrix "$work/escapes.csv" --experiments 1
expect "a NUL in a cell" ru_RU.UTF-8 1 "" \
    'В строке 2, столбце 2 матрицы стоит «0,5\x00», а не число.' -- \
    --matrix "$work/nul.csv" --experiments 1
expect "a file from Windows, with a byte-order mark" en_US.UTF-8 0 "3" "" -- \
    --matrix "$work/bom.csv" --experiments 1
expect "a FIFO, refused without waiting for a writer" ru_RU.UTF-8 1 "" \
    "Не удалось прочитать файл «$work/fifo.csv»: это именованный канал (FIFO), а не файл." -- \
    --matrix "$work/fifo.csv" --experiments 1
expect "a folder" ru_RU.UTF-8 1 "" \
    "Не удалось прочитать файл «$work»: это папка, а не файл." -- \
    --matrix "$work" --experiments 1
# The exact mean of the chain typed, not of the binary noise in 0,999 (999,999999999999).
EXPECT_FILTER=without_rows expect "an exact mean without floating noise" en_US.UTF-8 0 \
    '{"means": [334], "exact": 1000, "endings": [{"row": 2, "shares": [1], "exact": 1}]}' "" -- \
    --matrix "$work/coin.csv" --experiments 1 --exact --json

# A one-state matrix shows the value its cell was read as, in the sum of its row, or the
# refusal: too small for a double reads as 0 and too large is refused as too large, as the
# window reads a typed cell (the same texts in ui/tests/CommandsTest.cpp, cellTexts).
million=1$(printf '%0999999d' 0)
edge_texts=(1e-400 1e-5000 4,9e-324 1.7976931348623157e308 1e400 1e99999999999999999999 "$million")
edge_errors=("равна 0," "равна 0," "равна 4,94065645841247E-324," "равна 1,79769313486232E308,"
    «1e400» «1e99999999999999999999» "«${million:0:40}…»")
for i in "${!edge_texts[@]}"; do
    printf '%s\n' "${edge_texts[$i]}" > "$work/edge.csv"
    case ${edge_errors[$i]} in
    «*) error="В строке 1, столбце 1 матрицы стоит ${edge_errors[$i]}: число слишком велико." ;;
    *) error="Сумма вероятностей в строке 1 ${edge_errors[$i]} а должна быть равна 1." ;;
    esac
    expect "a cell of «${edge_texts[$i]:0:40}»" ru_RU.UTF-8 1 "" "$error" -- \
        --matrix "$work/edge.csv" --experiments 1
done

# The generator's 2^-32 steps: 1E-9 is drawn as 4 seeds of 2^32, and 1E-10 as none.
expect "an entry the generator draws coarsely" ru_RU.UTF-8 0 "676299427" \
    "Генератор случайных чисел выбирает вероятность в строке 1, столбце 2 (1E-9) с частотой 9,313E-10: оценка описывает цепь с этой частотой, а не с введённой вероятностью." -- \
    --matrix "$work/tiny.csv" --experiments 1
expect "an entry below the generator's resolution" ru_RU.UTF-8 1 "" \
    "Вероятность в строке 1, столбце 2 (1E-10) меньше, чем может дать генератор случайных чисел (2^−32 ≈ 2,3E-10), а без неё эксперимент не закончится." -- \
    --matrix "$work/tinier.csv" --experiments 1

# The gambler's ruin from 1 of 3 ends in row 3 or row 4. From row 1 a draw moves to row 2
# or ends in row 3, and from row 2 it moves back or ends in row 4: an experiment of odd
# length ended in row 3, one of even length in row 4, so each single experiment's length
# says where it ended.
printf '0;0,5;0,5;0\n0,5;0;0;0,5\n0;0;1;0\n0;0;0;1\n' > "$work/ruin.csv"
LC_ALL=ru_RU.UTF-8 "$program" --matrix "$work/ruin.csv" --experiments 1 --runs 40 --json --exact \
    > "$work/ruin.json" 2> "$work/err"
# The whole numbers of the JSON list that follows KEY, space-separated: list KEY
list() { grep -o "$1 \[[^]]*\]" "$work/ruin.json" | sed 's/.*\[//' | grep -o '[0-9]\+' | tr '\n' ' '; }
ruin_means=$(list '"means":')
ruin_row3=$(list '"row": 3, "shares":')
ruin_row4=$(list '"row": 4, "shares":')
ruin_expected3="" ruin_expected4=""
for length in $ruin_means; do
    ruin_expected3+="$((length % 2)) " ruin_expected4+="$((1 - length % 2)) "
done
check "each experiment's ending in the JSON" \
    '[ -n "$ruin_means" ] && [ "$ruin_row3" = "$ruin_expected3" ] && [ "$ruin_row4" = "$ruin_expected4" ] && [ ! -s "$work/err" ]'
check "the exact chances of ending in the JSON" \
    'grep -q "{\"row\": 3, \"shares\": \[[0-9, ]*\], \"exact\": 0.666666666667}, {\"row\": 4, \"shares\": \[[0-9, ]*\], \"exact\": 0.333333333333}\]}$" "$work/ruin.json"'
expect "the plain text keeps to the means" ru_RU.UTF-8 0 $'3\n3\n8\n2' "" -- \
    --matrix "$work/ruin.csv" --experiments 1 --runs 3 --exact

# Output a script cannot have is an error, never a silent success.
code=0
LC_ALL=ru_RU.UTF-8 "$program" --matrix "$work/default-ru.csv" --experiments 100 \
    > /dev/full 2> "$work/err" || code=$?
check "a full device" '[ $code = 1 ] && [ "$(cat "$work/err")" = "Не удалось записать результат: нет места на диске." ]'
# Standard output to a file under a size limit (ulimit -f, 1024 bytes in bash): the output
# stops at the limit, and the program says why instead of dying by SIGXFSZ. What was written
# before it is the start of the whole output.
for arguments in "--runs 3000" "--runs 3000 --json"; do
    # shellcheck disable=SC2086 # each word is an argument
    LC_ALL=ru_RU.UTF-8 "$program" --matrix "$work/default-ru.csv" --experiments 1 $arguments \
        > "$work/unlimited" 2> /dev/null
    code=0
    # shellcheck disable=SC2086 # each word is an argument
    (ulimit -f 1 && exec env LC_ALL=ru_RU.UTF-8 "$program" --matrix "$work/default-ru.csv" \
        --experiments 1 $arguments > "$work/out" 2> "$work/err") || code=$?
    check "a file-size limit on standard output, $arguments" \
        '[ $code = 1 ] && [ "$(cat "$work/err")" = "Не удалось записать результат: файл больше, чем разрешено записывать." ] && [ "$(stat -c %s "$work/out")" = 1024 ] && cmp -s "$work/out" <(head -c 1024 "$work/unlimited")'
done
# A closed standard output, plain and JSON, with one ending state and with two, where a
# temporary file keeps the counts: that file must not take descriptor 1 and the results.
for arguments in "default-ru.csv" "default-ru.csv --json" "ruin.csv" "ruin.csv --json" \
    "ruin.csv --json --exact --runs 3"; do
    code=0
    # shellcheck disable=SC2086 # each word is an argument
    (cd "$work" && LC_ALL=ru_RU.UTF-8 "$program" --experiments 100 --matrix $arguments \
        >&- 2> "$work/err") || code=$?
    check "a closed standard output, --matrix $arguments" \
        '[ $code = 1 ] && [ "$(cat "$work/err")" = "Не удалось записать результат: файл или поток закрыт." ]'
done
code=0
LC_ALL=ru_RU.UTF-8 "$program" --help >&- 2> "$work/err" || code=$?
check "help to a closed standard output" \
    '[ $code = 1 ] && [ "$(cat "$work/err")" = "Не удалось записать результат: файл или поток закрыт." ]'

# Standard output a non-blocking pipe with a slow reader: the program waits for room, as on
# a blocking one, and writes all of it.
cat > "$work/slow-reader.py" << 'END'
import fcntl, os, subprocess, sys, time
reader, writer = os.pipe()
fcntl.fcntl(writer, fcntl.F_SETFL, fcntl.fcntl(writer, fcntl.F_GETFL) | os.O_NONBLOCK)
fcntl.fcntl(writer, 1031, 4096)  # F_SETPIPE_SZ: a small pipe fills at once
child = subprocess.Popen(sys.argv[1:], stdout=writer)
os.close(writer)
time.sleep(0.3)
output = bytearray()
while chunk := os.read(reader, 512):
    output += chunk
    time.sleep(0.001)
sys.stdout.buffer.write(output)
sys.exit(child.wait())
END
for arguments in "default-ru.csv --runs 20000" "ruin.csv --runs 20000 --json"; do
    # shellcheck disable=SC2086 # each word is an argument
    (cd "$work" && LC_ALL=ru_RU.UTF-8 "$program" --experiments 1 --matrix $arguments \
        > "$work/blocking")
    code=0
    # shellcheck disable=SC2086 # each word is an argument
    (cd "$work" && LC_ALL=ru_RU.UTF-8 timeout 60 python3 "$work/slow-reader.py" "$program" \
        --experiments 1 --matrix $arguments > "$work/out" 2> "$work/err") || code=$?
    check "a non-blocking standard output, --matrix $arguments" \
        '[ $code = 0 ] && [ "$(stat -c %s "$work/out")" -gt 8192 ] && cmp -s "$work/out" "$work/blocking" && [ ! -s "$work/err" ]'
done

# The temporary file of the JSON's counts goes where TMPDIR says; when it cannot be made
# there, the message names the folder and the reason, and no result is printed.
mkdir "$work/tmp"
code=0
TMPDIR="$work/tmp" LC_ALL=ru_RU.UTF-8 "$program" --matrix "$work/ruin.csv" --experiments 1 \
    --runs 40 --json --exact > "$work/out" 2> "$work/err" || code=$?
check "a temporary folder of one's own, left empty" \
    '[ $code = 0 ] && cmp -s "$work/out" "$work/ruin.json" && [ -z "$(ls -A "$work/tmp")" ]'
for folder in /nonexistent "$work/ruin.csv"; do
    case $folder in
    /nonexistent) reason="нет такой папки" ;;
    *) reason="часть пути — не папка" ;;
    esac
    TMPDIR=$folder expect "TMPDIR=$folder" ru_RU.UTF-8 1 "" \
        "Не удалось создать временный файл в папке «$folder»: $reason." -- \
        --matrix "$work/ruin.csv" --experiments 1 --json
done
# A read-only folder and a full one: small file systems mounted for the test, which needs
# root; skipped otherwise. The full one fails at the first write, after the means.
mkdir "$work/disk-ro" "$work/disk-full"
if mount -t tmpfs -o ro,size=64k tmpfs "$work/disk-ro" 2> /dev/null &&
    mount -t tmpfs -o size=64k tmpfs "$work/disk-full" 2> /dev/null; then
    head -c 1M /dev/zero > "$work/disk-full/filler" 2> /dev/null
    TMPDIR=$work/disk-ro expect "a read-only TMPDIR" ru_RU.UTF-8 1 "" \
        "Не удалось создать временный файл в папке «$work/disk-ro»: диск доступен только для чтения." -- \
        --matrix "$work/ruin.csv" --experiments 1 --json
    code=0
    TMPDIR=$work/disk-full LC_ALL=ru_RU.UTF-8 "$program" --matrix "$work/ruin.csv" \
        --experiments 1 --runs 40 --json > "$work/out" 2> "$work/err" || code=$?
    check "a full TMPDIR" \
        '[ $code = 1 ] && [ "$(cat "$work/err")" = "Не удалось записать временный файл в папке «$work/disk-full»: нет места на диске." ]'
else
    echo "skip: a read-only and a full TMPDIR need root to mount a small file system"
fi
TMPDIR=/nonexistent EXPECT_FILTER=without_rows expect "no temporary file with one ending state" ru_RU.UTF-8 0 \
    '{"means": [33.71], "endings": [{"row": 4, "shares": [1]}]}' "" -- \
    --matrix "$work/default-ru.csv" --experiments 100 --json

# The window's separator for a locale name, from Qt's locale data, also where the C library
# has not generated the locale (it would answer with a period for all of them): German and
# Ukrainian Russian write a comma, British English a period. JSON keeps its period.
for case in de_DE.UTF-8:, ru_UA.UTF-8:, en_GB.UTF-8:. fr_FR.UTF-8:, C:.; do
    locale=${case%:*} separator=${case##*:}
    [ "$locale" != C ] && locale -a | grep -qix "${locale/UTF-8/utf8}" &&
        echo "note: $locale is generated here, where the C library would agree"
    expect "the separator under $locale" "$locale" 0 "33${separator}71" "" -- \
        --matrix "$work/default-ru.csv" --experiments 100
    expect "the separator of a message under $locale" "$locale" 0 "676299427" \
        "Генератор случайных чисел выбирает вероятность в строке 1, столбце 2 (1E-9) с частотой 9${separator}313E-10: оценка описывает цепь с этой частотой, а не с введённой вероятностью." -- \
        --matrix "$work/tiny.csv" --experiments 1
done
EXPECT_FILTER=without_rows expect "JSON keeps its period under de_DE.UTF-8" de_DE.UTF-8 0 \
    '{"means": [33.71], "endings": [{"row": 4, "shares": [1]}]}' "" -- \
    --matrix "$work/default-ru.csv" --experiments 100 --json

# Each run's line comes as its run ends: the first of more runs than could ever finish here
# arrives while the program goes on; a reader that leaves ends it quietly.
LC_ALL=ru_RU.UTF-8 "$program" --matrix "$work/default-ru.csv" --experiments 100 \
    --runs 2147483647 > "$work/stream" 2> "$work/err" &
pid=$!
for _ in $(seq 300); do [ -s "$work/stream" ] && break; sleep 0.1; done
check "the first line while the runs go on" \
    '[ "$(head -n 1 "$work/stream")" = "33,71" ] && kill -0 $pid 2> /dev/null'
kill $pid 2> /dev/null; wait $pid 2> /dev/null
first=$(LC_ALL=ru_RU.UTF-8 timeout 60 "$program" --matrix "$work/default-ru.csv" --experiments 100 \
    --runs 2147483647 2> "$work/err" | head -n 1)
check "a broken pipe ends it quietly" '[ "$first" = "33,71" ] && [ ! -s "$work/err" ]'

# Without a display: -h is help, and the window says it cannot open instead of aborting.
LC_ALL=ru_RU.UTF-8 "$program" -h > "$work/out" 2>&1
check "-h" '[ $? = 0 ] && grep -q "^Использование: MarkovSim --matrix" "$work/out"'
check "-h names --seed" \
    'grep -qx "  --seed S           состояние генератора перед первым числом, от 0 до 4294967295" "$work/out"'
for arguments in "" "-x" "-style fusion"; do
    code=0
    # shellcheck disable=SC2086 # each word is an argument
    LC_ALL=ru_RU.UTF-8 timeout 20 "$program" $arguments > "$work/out" 2> "$work/err" || code=$?
    check "no display, arguments «$arguments»" \
        '[ $code = 1 ] && [ ! -s "$work/out" ] && grep -q "^MarkovSim: не найден дисплей" "$work/err" && grep -q "xvfb-run -a MarkovSim" "$work/err"'
done
# Where xvfb-run is missing, the command that installs it is one the user can type: root's
# own, through sudo where there is sudo, else left to root. A user other than root is had
# through setpriv where the test runs as root.
paths=$(mktemp -d)
chmod 755 "$paths"
mkdir "$paths/none" "$paths/sudo" "$paths/xvfb"
for stub in sudo/sudo xvfb/xvfb-run xvfb/sudo; do
    printf '#!/bin/sh\nexit 0\n' > "$paths/$stub"
done
chmod 755 "$paths"/*/*
as_user=()
[ "$(id -u)" -eq 0 ] && as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
# who, the folder on PATH, what the last line of the message says.
for case in "root|none|Программа xvfb-run есть в пакете xvfb: apt-get install xvfb" \
    "root|sudo|Программа xvfb-run есть в пакете xvfb: apt-get install xvfb" \
    "user|sudo|Программа xvfb-run есть в пакете xvfb: sudo apt-get install xvfb" \
    "user|none|Программа xvfb-run есть в пакете xvfb; его ставит root: apt-get install xvfb" \
    "root|xvfb|или без окна, в пакетном режиме: MarkovSim --help" \
    "user|xvfb|или без окна, в пакетном режиме: MarkovSim --help"; do
    IFS='|' read -r who folder wanted <<< "$case"
    runner=()
    if [ "$who" = root ] && [ "$(id -u)" -ne 0 ]; then
        echo "skip: no display, $who, PATH with «$folder»: the test does not run as root"
        continue
    elif [ "$who" = user ]; then
        runner=("${as_user[@]}")
        # A program under root's home (mode 700) is out of another user's reach.
        if ! "${runner[@]}" test -x "$program"; then
            echo "skip: no display, $who, PATH with «$folder»: $program is out of a user's reach"
            continue
        fi
    fi
    code=0
    LC_ALL=ru_RU.UTF-8 timeout 20 "${runner[@]}" env PATH="$paths/$folder" "$program" \
        > "$work/out" 2> "$work/err" < /dev/null || code=$?
    check "no display, $who, PATH with «$folder»: «$wanted»" \
        '[ $code = 1 ] && [ "$(tail -n 1 "$work/err")" = "$wanted" ] && grep -q "xvfb-run -a MarkovSim" "$work/err"'
done
rm -rf "$paths"
# Any other failure to start keeps Qt's words, which name the cause.
code=0
{ QT_QPA_PLATFORM=bogus timeout 20 "$program" > /dev/null 2> "$work/err"; } 2> /dev/null || code=$?
check "a platform that does not exist" \
    '[ $code != 0 ] && grep -q "bogus" "$work/err" && ! grep -q "не найден дисплей" "$work/err"'
# Qt's own options still go to the window, where there is one.
code=0
QT_QPA_PLATFORM=offscreen timeout 3 "$program" -style fusion > /dev/null 2>&1 || code=$?
check "-style opens the window" '[ $code = 124 ]'

# Variants for a group: the same arguments give the same 32 files byte for byte, from two
# processes (the PDFs carry no date and their fonts come in the same order), another number
# other variants, files with other contents are never replaced, and a shape that admits too
# few is refused with the count.
printf '0;0,6;0,4;0;0\n0,4;0;0;0,6;0\n0,6;0;0;0;0,4\n0;0;0;1;0\n0;0;0;0;1\n' > "$work/tennis.csv"
expect "variants written" ru_RU.UTF-8 0 "В папке «$work/group-a»: 30 вариантов, задания.pdf и ответы.pdf" "" -- \
    --variants 30 --from "$work/tennis.csv" --out "$work/group-a" --number 101
LC_ALL=ru_RU.UTF-8 timeout 60 "$program" --variants 30 --from "$work/tennis.csv" \
    --out "$work/group-b" --number 101 > /dev/null 2>&1
LC_ALL=ru_RU.UTF-8 timeout 60 "$program" --variants 30 --from "$work/tennis.csv" \
    --out "$work/group-c" --number 102 > /dev/null 2>&1
check "variants: 32 files" '[ "$(ls "$work/group-a" | wc -l)" = 32 ] && [ -f "$work/group-a/вариант-30.csv" ]'
check "variants: the same number, the same files" 'diff -r "$work/group-a" "$work/group-b" > /dev/null'
check "variants: another number, other variants" \
    '! cmp -s "$work/group-a/вариант-01.csv" "$work/group-c/вариант-01.csv"'
check "variants: fractions as typed" 'grep -qx "0;[0-9/]*;[0-9/]*;0;0" "$work/group-a/вариант-01.csv"'
check "variants: no date in the PDFs" '! grep -aq "/CreationDate" "$work/group-a/задания.pdf" &&
    ! grep -aq "/CreationDate" "$work/group-a/ответы.pdf"'
expect "variants: the same files again" ru_RU.UTF-8 0 "В папке «$work/group-a»: 30 вариантов, задания.pdf и ответы.pdf" "" -- \
    --variants 30 --from "$work/tennis.csv" --out "$work/group-a" --number 101
cp -r "$work/group-c" "$work/group-c-before"
expect "variants: others never replaced" ru_RU.UTF-8 1 "" \
    "В папке «$work/group-c» уже есть файлы «вариант-01.csv», «вариант-02.csv», «вариант-03.csv» и ещё 29 с другим содержимым. Выберите другую папку или уберите их: программа их не заменяет." -- \
    --variants 30 --from "$work/tennis.csv" --out "$work/group-c" --number 101
check "variants: a refused folder is left as it was" 'diff -r "$work/group-c" "$work/group-c-before" > /dev/null'
expect "variants: a shape that admits too few" ru_RU.UTF-8 1 "" \
    "Цепь такой формы со знаменателем 3 допускает только 8 разных вариантов, а нужно 9. Уменьшите число вариантов или выберите знаменатель больше." -- \
    --variants 9 --from "$work/tennis.csv" --out "$work/group-d" --denominator 3
check "variants: nothing written where refused" '[ ! -e "$work/group-d" ]'
expect "variants: a count out of range" ru_RU.UTF-8 2 "" \
    $'MarkovSim: --variants: «1000» — не целое число от 1 до 999\nСправка: MarkovSim --help' -- \
    --variants 1000 --from "$work/tennis.csv" --out "$work/group-d"
expect "variants: an option of the run" ru_RU.UTF-8 2 "" \
    $'MarkovSim: неизвестный аргумент «--experiments» (с --variants берутся --from, --out, --number и --denominator)\nСправка: MarkovSim --help' -- \
    --variants 3 --from "$work/tennis.csv" --out "$work/group-d" --experiments 5
LC_ALL=ru_RU.UTF-8 "$program" --help | grep -q "^       MarkovSim --variants N --from ФАЙЛ --out ПАПКА" &&
    echo "ok: help names the variants" || { echo "FAIL: help names the variants"; failures=$((failures + 1)); }

LC_ALL=ru_RU.UTF-8 "$program" --help | grep -q "^Использование: MarkovSim --matrix" &&
    echo "ok: help" || { echo "FAIL: help"; failures=$((failures + 1)); }
"$program" --version | grep -qx "MarkovSim [0-9.]*" &&
    echo "ok: version" || { echo "FAIL: version"; failures=$((failures + 1)); }

[ "$failures" -eq 0 ]
