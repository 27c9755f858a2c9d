#!/usr/bin/env bash
# The experiments' data as LibreOffice Calc reads it: the batch mode writes a run's
# distribution and running mean under a Russian and an English locale, Calc (headless, its
# CSV import told ";" and UTF-8, the locale's own settings otherwise) converts each file to a
# flat spreadsheet, and every cell is read back: the header row as texts, every number as a
# number of the same value, none as a text. Usage: CalcReadBackTest.sh PROGRAM
# Skipped (77) where soffice is missing.
set -uo pipefail
program=$(realpath "$1")
if ! command -v soffice > /dev/null; then
    echo "soffice is missing (Debian: libreoffice-calc-nogui): skipped"
    exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
unset DISPLAY WAYLAND_DISPLAY
failures=0

printf '0,5;0,2;0,3;0\n0,5;0;0,3;0,2\n1;0;0;0\n1;0;0;0\n' > "$work/default.csv"
# A state kept with 0,999: shares of one experiment in 10^6 and chances far below 10^-4,
# which are written with an exponent.
printf '0,999;0,001\n0;1\n' > "$work/keeper.csv"

# read_back LOCALE CSV: the file converted by Calc under that locale, compared cell by cell.
read_back() {
    local locale=$1 csv=$2 name
    name=$(basename "$csv" .csv)
    rm -rf "$work/out"
    # A profile of its own, so that no user's settings decide how the numbers are read.
    if ! LC_ALL=$locale LANG=$locale timeout 120 soffice \
        -env:UserInstallation="file://$work/profile-$locale" --headless \
        --infilter="CSV:59,34,76,1" --convert-to fods --outdir "$work/out" "$csv" \
        > "$work/soffice.log" 2>&1 || [ ! -s "$work/out/$name.fods" ]; then
        echo "FAIL: $locale $name: Calc converted nothing"; cat "$work/soffice.log"
        failures=$((failures + 1))
        return
    fi
    if python3 - "$csv" "$work/out/$name.fods" "$locale" << 'EOF'; then
import re, sys
csv, fods, locale = sys.argv[1:]
separator = "," if locale.startswith("ru") else "."
sheet = open(fods, encoding="utf-8").read()
rows = []
for row in re.findall(r"<table:table-row[^>]*>(.*?)</table:table-row>", sheet, re.S):
    cells = []
    for attributes, body in re.findall(
            r"<table:table-cell([^>]*?)(?:/>|>(.*?)</table:table-cell>)", row, re.S):
        repeated = re.search(r'table:number-columns-repeated="(\d+)"', attributes)
        kind = re.search(r'office:value-type="(\w+)"', attributes)
        value = re.search(r'office:value="([^"]+)"', attributes)
        text = re.sub(r"<[^>]+>", "", body or "").strip()
        cell = (kind.group(1) if kind else None, value.group(1) if value else None, text)
        cells += [cell] * (int(repeated.group(1)) if repeated else 1)
    while cells and cells[-1][0] is None:
        cells.pop()
    rows.append(cells)
lines = open(csv, encoding="utf-8").read().splitlines()
bad = []
if len(rows) < len(lines):
    bad.append(f"{len(rows)} rows read of {len(lines)}")
numbers = 0
for number, (line, cells) in enumerate(zip(lines, rows), 1):
    written = line.split(";")
    for column, text in enumerate(written):
        cell = cells[column] if column < len(cells) else (None, None, "")
        if number == 1:
            if cell[0] != "string" or cell[2] != text:
                bad.append(f"header {text!r} read as {cell}")
        elif text == "":
            if cell[0] is not None:
                bad.append(f"line {number}: an empty cell read as {cell}")
        else:
            expected = float(text.replace(separator, "."))
            if cell[0] != "float" or abs(float(cell[1]) - expected) > 1e-15 * abs(expected):
                bad.append(f"line {number}: {text!r} read as {cell}")
            numbers += 1
print(f"{numbers} numbers read back")
if bad:
    print("\n".join(bad[:10]))
sys.exit(1 if bad or numbers == 0 else 0)
EOF
        echo "ok: $locale $name"
    else
        echo "FAIL: $locale $name"
        failures=$((failures + 1))
    fi
}

for locale in ru_RU.UTF-8 en_US.UTF-8; do
    for chain in default keeper; do
        if ! LC_ALL=$locale timeout 60 "$program" --matrix "$work/$chain.csv" \
            --experiments 1000000 --exact --distribution "$work/$chain-$locale-distribution.csv" \
            --convergence "$work/$chain-$locale-convergence.csv" > /dev/null 2> "$work/err"; then
            echo "FAIL: $locale $chain: the batch mode refused"; cat "$work/err"
            failures=$((failures + 1))
            continue
        fi
        for kind in distribution convergence; do
            read_back "$locale" "$work/$chain-$locale-$kind.csv"
        done
    done
done
# The comma is the Russian file's own: Calc must have had a decimal comma to read.
check_comma=$(grep -c '[0-9],[0-9]' "$work/keeper-ru_RU.UTF-8-distribution.csv")
if [ "${check_comma:-0}" -lt 10 ]; then
    echo "FAIL: the Russian file holds no decimal commas"
    failures=$((failures + 1))
fi
# And an exponent: a number Calc must take whole, not the digits before its «E».
if ! grep -q 'E-' "$work/keeper-ru_RU.UTF-8-distribution.csv"; then
    echo "FAIL: the Russian file holds no number with an exponent"
    failures=$((failures + 1))
fi

echo "$failures failed"
[ "$failures" -eq 0 ]
