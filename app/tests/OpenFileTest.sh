#!/usr/bin/env bash
# The real program started with a matrix file, as a desktop's «Открыть с помощью» starts it.
# First, under Qt's offscreen platform, the arguments it refuses before any window: status 2
# and the message on standard error. Then, in a virtual display of its own with an
# accessibility bus of its own, what the window shows: the grid read through AT-SPI, as a
# screen reader reads it, for a file it opens and for one it refuses (the error box read and
# answered), and «Выход» pressed, after which the program ends with status 0: the file opened
# counts as saved, so closing asks nothing.
# The second part exits 77 (skipped) where Xvfb, dbus-run-session or Python's AT-SPI bindings
# are missing. Usage: OpenFileTest.sh PROGRAM
set -uo pipefail

python=/usr/bin/python3
if [ "${MARKOV_IN_SESSION:-}" != 1 ]; then
    program=$(realpath "$1")
    work=$(mktemp -d)
    failures=0
    fail() {
        echo "FAIL: $*"
        failures=$((failures + 1))
    }
    # refused NAME EXPECTED-MESSAGE ARGUMENT...: status 2, nothing on standard output, and the
    # message (after Qt's own notes, which start with "QStandardPaths:") on standard error.
    refused() {
        local name=$1 expected=$2
        shift 2
        QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=$work timeout -k 5 30 "$program" "$@" \
            > "$work/out" 2> "$work/err"
        local code=$?
        local said
        said=$(grep -v '^QStandardPaths:' "$work/err")
        if [ $code -ne 2 ]; then
            fail "$name: status $code, not 2"
        elif [ -s "$work/out" ]; then
            fail "$name: printed «$(cat "$work/out")»"
        elif [ "$said" != "$expected" ]; then
            fail "$name: said «$said», not «$expected»"
        else
            echo "ok: $name"
        fi
    }
    help=$'\nСправка: MarkovSim --help'
    refused "an unknown option" \
        "MarkovSim: неизвестный аргумент «-x»; файл, имя которого начинается с «-», назовите так: ./-x$help" \
        -x
    refused "an option after the file" \
        "MarkovSim: неизвестный аргумент «--matrix»; файл, имя которого начинается с «-», назовите так: ./--matrix$help" \
        вариант-01.csv --matrix вариант-01.csv
    refused "two files" \
        "MarkovSim: окно открывает один файл матрицы, а названо несколько: «вариант-01.csv», «вариант-02.csv»$help" \
        вариант-01.csv вариант-02.csv
    # Qt's own options are Qt's, wherever they stand.
    refused "two files after Qt's option" \
        "MarkovSim: окно открывает один файл матрицы, а названо несколько: «a.csv», «b.csv»$help" \
        -platform offscreen a.csv b.csv
    rm -rf "$work"
    [ $failures -eq 0 ] || exit 1

    for tool in Xvfb dbus-run-session; do
        if ! command -v "$tool" > /dev/null; then
            echo "SKIPPED the window: $tool is not installed (scripts/packages.sh lists it)"
            exit 77
        fi
    done
    if ! "$python" -c 'import gi; gi.require_version("Atspi", "2.0")' 2> /dev/null; then
        echo "SKIPPED the window: no AT-SPI for Python (gir1.2-atspi-2.0, python3-gi)"
        exit 77
    fi
    work=$(mktemp -d)
    trap 'kill "$xvfb" 2> /dev/null; wait "$xvfb" 2> /dev/null; rm -rf "$work"' EXIT
    # A display no other test or desktop uses: Xvfb picks a free one and names it.
    Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3> "$work/display" \
        2> "$work/xvfb.log" &
    xvfb=$!
    for _ in $(seq 100); do
        [ -s "$work/display" ] && break
        sleep 0.1
    done
    if [ ! -s "$work/display" ]; then
        echo "FAIL: Xvfb did not start"
        cat "$work/xvfb.log"
        exit 1
    fi
    # Within CTest's limit, so that a hang still shows what was seen until then.
    DISPLAY=:$(cat "$work/display") MARKOV_IN_SESSION=1 MARKOV_WORK=$work \
        timeout -k 10 150 dbus-run-session -- bash "$0" "$program" 2> "$work/session.log"
    code=$?
    [ $code -eq 124 ] && echo "FAIL: no end after 150 s"
    [ $code -ne 0 ] && sed 's/^/session: /' "$work/session.log"
    exit $code
fi

exec 2>&1
program=$1
work=$MARKOV_WORK
export XDG_RUNTIME_DIR=$work/runtime HOME=$work/home
mkdir -m 700 "$XDG_RUNTIME_DIR" && mkdir "$HOME" "$work/files"

# Reads the window of the program started as the arguments say, through AT-SPI: the error
# box's text, answered with OK, where the first line of its input says "box"; then the
# grid's cells, a row a line, cells separated by ";", until they are the rest of its input;
# then presses «Выход». Prints what it read and the program's status; waits up to 60 s for
# each, which only a hang takes.
cat > "$work/read.py" << 'PYTHON'
import subprocess, sys, time
import gi
gi.require_version("Atspi", "2.0")
from gi.repository import Atspi

def descendants(node):
    for i in range(node.get_child_count()):
        child = node.get_child_at_index(i)
        if child is None:
            continue
        yield child
        yield from descendants(child)

def wait_for(what, find):
    for _ in range(600):
        found = find()
        if found is not None:
            return found
        time.sleep(0.1)
    sys.exit(f"no {what} after 60 s")

def application(pid):
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        if app is not None and app.get_process_id() == pid:
            return app
    return None

def with_role(node, role, name=None):
    for child in descendants(node):
        if child.get_role() == role and (name is None or child.get_name() == name):
            return child
    return None

def press(button):
    Atspi.Action.do_action(button, 0)

def box(app):
    # Any window of the program's but its main one, whose caption is «Form1».
    for i in range(app.get_child_count()):
        child = app.get_child_at_index(i)
        if child is not None and child.get_name() != "Form1":
            return child
    return None

program = subprocess.Popen(sys.argv[1:])
app = wait_for("program on the accessibility bus", lambda: application(program.pid))
table = wait_for("grid",
                 lambda: with_role(app, Atspi.Role.TABLE, "Матрица переходных вероятностей"))
if sys.stdin.readline().strip() == "box":
    shown = wait_for("error box", lambda: box(app))
    labels = [c.get_name() for c in descendants(shown) if c.get_role() == Atspi.Role.LABEL]
    print("box:", " | ".join(label for label in labels if label))
    press(wait_for("OK", lambda: with_role(shown, Atspi.Role.PUSH_BUTTON, "OK")))
    wait_for("box closed", lambda: None if box(app) else True)

def cell(row, column):
    # A screen reader hears where the cell is, then its text.
    name = Atspi.Table.get_accessible_at(table, row, column).get_name()
    where = f"Строка {row + 1}, столбец {column + 1}: "
    return name[len(where):] if name.startswith(where) else "?" + name

def grid():
    return [";".join(cell(row, column) for column in range(Atspi.Table.get_n_columns(table)))
            for row in range(Atspi.Table.get_n_rows(table))]

# The file is read once the window is up, which may be after the grid reaches the bus: the
# grid is read until it holds what is expected, or for 60 s.
expected = [line.rstrip("\n") for line in sys.stdin]
seen = grid()
for _ in range(600):
    if seen == expected:
        break
    time.sleep(0.1)
    seen = grid()
print("\n".join(seen))
press(wait_for("«Выход»", lambda: with_role(app, Atspi.Role.PUSH_BUTTON, "Выход")))
try:
    print("status:", program.wait(timeout=60))
except subprocess.TimeoutExpired:
    program.kill()
    sys.exit("the program did not end after «Выход»")
PYTHON

failures=0
# window NAME BOX EXPECTED ARGUMENT...: what read.py reads of the program started so is
# EXPECTED; BOX is "box" where an error box is expected first.
window() {
    local name=$1 box=$2 expected=$3
    shift 3
    local seen grid=${expected%$'\n'status:*}
    [ "$box" = box ] && grid=${grid#*$'\n'}
    seen=$(cd "$work/files" && printf '%s\n%s\n' "$box" "$grid" |
        QT_ACCESSIBILITY=1 QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 \
        QT_QPA_PLATFORM=xcb LC_ALL=ru_RU.UTF-8 "$python" "$work/read.py" "$program" "$@" 2>&1 |
        grep -v '^QStandardPaths:')
    if [ "$seen" = "$expected" ]; then
        echo "ok: $name"
    else
        echo "FAIL: $name: read"
        echo "$seen" | sed 's/^/    /'
        echo "  not"
        echo "$expected" | sed 's/^/    /'
        failures=$((failures + 1))
    fi
}

printf '0,5;0,5;0\n0;0,5;0,5\n0;0;1\n' > "$work/files/вариант-01.csv"
window "a variant, named as the desktop names it" "" $'0,5;0,5;0\n0;0,5;0,5\n0;0;1\nstatus: 0' \
    "$work/files/вариант-01.csv"
printf '1\n' > "$work/files/-один.csv"
window "a name that starts with -, from the current folder" "" $'1\nstatus: 0' ./-один.csv
printf '0,5;0,5\n1\n' > "$work/files/кривой.csv"
window "a file refused" box \
    "box: Файл «$work/files/кривой.csv», строка 2: в строке 1 ячейка, а у квадратной матрицы из 2 строк должно быть 2 ячейки.
0,5;0,2;0,3;0
0,5;0;0,3;0,2
1;0;0;0
1;0;0;0
status: 0" "$work/files/кривой.csv"
[ $failures -eq 0 ] || exit 1
