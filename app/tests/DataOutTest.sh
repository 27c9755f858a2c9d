#!/usr/bin/env bash
# The batch mode's --distribution and --convergence, end to end: the files it writes, as a
# table and as JSON, which run they describe, and the files it refuses before the first
# mean. Usage: DataOutTest.sh PROGRAM
set -uo pipefail
program=$(realpath "$1")
work=$(mktemp -d)
trap 'umount "$work"/disk-* 2> /dev/null; rm -rf "$work"' EXIT
unset DISPLAY WAYLAND_DISPLAY
export QT_QPA_PLATFORM=
failures=0

check() {
    if eval "$2"; then echo "ok: $1"; else echo "FAIL: $1"; failures=$((failures + 1)); fi
}

# run LOCALE ARGUMENTS...: the program's exit code in $code, its streams in out and err.
run() {
    local locale=$1
    shift
    code=0
    LC_ALL=$locale timeout 60 "$program" "$@" > "$work/out" 2> "$work/err" || code=$?
}

printf '0,5;0,2;0,3;0\n0,5;0;0,3;0,2\n1;0;0;0\n1;0;0;0\n' > "$work/default.csv"
printf '0,9999;0,0001\n0;1\n' > "$work/keeper.csv"
matrix=(--matrix "$work/default.csv" --experiments 100)

# The table and the JSON of one run hold the same rows and numbers, the table in the
# locale's separator and the JSON with periods; the table's sums are the run's.
# same_data TABLE JSON KIND SEPARATOR EXPERIMENTS
same_data() {
    python3 - "$@" << 'EOF'
import json, sys
table, data, kind, separator, experiments = sys.argv[1:]
lines = open(table, encoding="utf-8").read().split("\n")
assert lines[-1] == "", "the table ends with a line end"
header, rows = lines[0].split(";"), [line.split(";") for line in lines[1:-1]]
items = json.load(open(data, encoding="utf-8"))["rows"]
assert len(rows) == len(items) > 0, (len(rows), len(items))
def number(text):
    assert ("," if separator == "." else ".") not in text, text
    return float(text.replace(separator, ".")) if text else None
if kind == "distribution":
    keys = ["first", "last", "experiments", "share", "exact"][: len(header)]
else:
    keys = ["k", "mean", "low", "high"]
for row, item in zip(rows, items):
    assert len(row) == len(header), row
    assert list(item) == keys, (list(item), keys)
    for text, key in zip(row, keys):
        assert number(text) == item[key], (row, item)
if kind == "distribution":
    assert sum(item["experiments"] for item in items) == int(experiments)
    assert all(a["last"] + 1 == b["first"] for a, b in zip(items, items[1:]))
else:
    assert items[-1]["k"] == int(experiments)
EOF
}

for variant in "ru_RU.UTF-8 ," "en_US.UTF-8 ."; do
    read -r locale separator <<< "$variant"
    for exact in "" --exact; do
        name="$locale ${exact:-without --exact}"
        run "$locale" "${matrix[@]}" --runs 2 $exact --distribution "$work/d.csv" \
            --convergence "$work/c.csv"
        first_out=$(cat "$work/out")
        check "$name: the means printed as without the files" \
            '[ $code = 0 ] && [ ! -s "$work/err" ] && [ "$first_out" = "$(LC_ALL=$locale "$program" "${matrix[@]}" --runs 2 $exact)" ]'
        check "$name: the header rows" \
            '[ "$(head -1 "$work/c.csv")" = "Опытов (k);Среднее;Граница снизу;Граница сверху" ] && if [ -n "$exact" ]; then [ "$(head -1 "$work/d.csv")" = "Шагов от;Шагов до;Опытов;Доля;Точная вероятность" ]; else [ "$(head -1 "$work/d.csv")" = "Шагов от;Шагов до;Опытов;Доля" ]; fi'
        run "$locale" "${matrix[@]}" --runs 2 $exact --json --distribution "$work/d.json" \
            --convergence "$work/c.json"
        check "$name: --json writes JSON of the same rows" \
            '[ $code = 0 ] && same_data "$work/d.csv" "$work/d.json" distribution "$separator" 100 && same_data "$work/c.csv" "$work/c.json" convergence "$separator" 100'
        # The second press starts where the first one's draws left the generator.
        run "$locale" "${matrix[@]}" --seed 3875591959 $exact --distribution "$work/d2.csv" \
            --convergence "$work/c2.csv"
        check "$name: with --runs, the last press's data" \
            'cmp -s "$work/d.csv" "$work/d2.csv" && cmp -s "$work/c.csv" "$work/c2.csv"'
        run "$locale" "${matrix[@]}" $exact --distribution "$work/d1.csv"
        check "$name: and not the first press's" '! cmp -s "$work/d.csv" "$work/d1.csv"'
    done
done

# A chain whose experiments take about 10^4 transitions: lengths past 4100 in bins of 10,
# each row its two bounds.
run ru_RU.UTF-8 --matrix "$work/keeper.csv" --experiments 1000 --distribution "$work/bins.csv"
check "bins past the lengths one by one" \
    '[ $code = 0 ] && grep -q "^4100;4100;" "$work/bins.csv" && grep -q "^4101;4110;" "$work/bins.csv" && grep -q "^10001;10010;" "$work/bins.csv"'

# refused NAME CODE MESSAGE ARGUMENTS...: nothing printed, not even a mean, and no file left.
refused() {
    local name=$1 want=$2 message=$3
    shift 3
    run ru_RU.UTF-8 "${matrix[@]}" "$@"
    check "$name" '[ $code = "$want" ] && [ ! -s "$work/out" ] && [ "$(cat "$work/err")" = "$message" ]'
}
refused "a missing folder" 1 "Не удалось записать файл «$work/missing/d.csv»: нет такой папки." \
    --distribution "$work/missing/d.csv"
refused "a folder as the file" 1 "Не удалось записать файл «$work»: это папка, а не файл." \
    --convergence "$work"
refused "no file name" 2 $'MarkovSim: после --distribution нужно значение\nСправка: MarkovSim --help' \
    --distribution
refused "an empty file name" 2 $'MarkovSim: после --convergence нужно имя файла\nСправка: MarkovSim --help' \
    --convergence ""
refused "one file for both" 2 $'MarkovSim: --distribution и --convergence называют один файл «x.csv»\nСправка: MarkovSim --help' \
    --distribution x.csv --convergence x.csv
check "no file left by a refusal" '[ ! -e x.csv ] && [ ! -e "$work/missing" ]'

# A read-only file system and a full one, mounted for the test, which needs root.
mkdir "$work/disk-ro" "$work/disk-full"
if mount -t tmpfs -o ro,size=64k tmpfs "$work/disk-ro" 2> /dev/null &&
    mount -t tmpfs -o size=64k tmpfs "$work/disk-full" 2> /dev/null; then
    refused "a read-only folder" 1 \
        "Не удалось записать файл «$work/disk-ro/d.csv»: диск доступен только для чтения." \
        --distribution "$work/disk-ro/d.csv"
    printf 'old\n' > "$work/disk-full/d.csv"
    printf 'old\n' > "$work/disk-full/c.csv"
    # About 14000 rows, 400 KB: more than the disk holds.
    run ru_RU.UTF-8 --matrix "$work/keeper.csv" --experiments 1000 --exact \
        --distribution "$work/disk-full/d.csv" --convergence "$work/disk-full/c.csv"
    check "a full disk: refused, both old files kept" \
        '[ $code = 1 ] && grep -q "нет места на диске" "$work/err" && [ "$(cat "$work/disk-full/d.csv")" = old ] && [ "$(cat "$work/disk-full/c.csv")" = old ]'
else
    echo "skip: a read-only and a full folder need root to mount a small file system"
fi

# Named in the help, the last press's data said so.
run ru_RU.UTF-8 --help
check "--help names both and the last press" \
    'grep -q "^  --distribution ФАЙЛ" "$work/out" && grep -q "^  --convergence ФАЙЛ" "$work/out" && grep -q "последнего" "$work/out"'

echo "$failures failed"
[ "$failures" -eq 0 ]
