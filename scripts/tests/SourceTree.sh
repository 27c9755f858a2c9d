#!/usr/bin/env bash
# The packaging's view of the source: scripts/source-tree.sh. Run with one case:
#   changelog  the committed changelog agrees with CMakeLists.txt, and a copy where either
#              says another version or date is refused, saying which
#   orig       the upstream tarball is the same bytes made from this tree and from a copy of
#              its files without .git, holds the files listed less debian/, every one owned
#              by 0 and dated by the changelog
#   ignored    without git the files listed are git's own (tracked and untracked, less the
#              ignored and .git), in a git work tree holding one file for each pattern of
#              .gitignore
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/scripts/source-tree.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# A copy of the source's files, without .git: as a tarball of them unpacks.
copy_source() {
    mkdir -p "$2"
    source_tree_files "$1" | (cd "$1" && tar --null --no-recursion -T - -cf -) | tar -xf - -C "$2"
}

case ${1:?usage: SourceTree.sh changelog|orig|ignored} in
changelog)
    read_release "$root" || fail "the tree's changelog and CMakeLists.txt disagree"
    copy_source "$root" "$work/good"
    read_release "$work/good" || fail "a copy's changelog and CMakeLists.txt disagree"
    echo "CMakeLists.txt says $upstream_version of $release_date; the changelog $package_version"
    # Each edit of one of the two files, and the word the refusal must have.
    while IFS='|' read -r file expression expected; do
        rm -rf "$work/edited"
        cp -r "$work/good" "$work/edited"
        sed -i "$expression" "$work/edited/$file"
        cmp -s "$work/good/$file" "$work/edited/$file" && { fail "«$expression» changed nothing"; continue; }
        if read_release "$work/edited" 2>"$work/err"; then
            fail "$file edited by «$expression» was taken"
        elif ! grep -q "$expected" "$work/err"; then
            fail "$file edited by «$expression» was refused without «$expected»: $(cat "$work/err")"
        fi
    done <<'CASES'
CMakeLists.txt|s/^project(MarkovSim VERSION [0-9.]*/&.1/|is not of CMakeLists.txt's
debian/changelog|1s/(\([0-9.]*\)-/(\1.1-/|is not of CMakeLists.txt's
CMakeLists.txt|s/^set(MARKOV_RELEASE_DATE [0-9-]*-\([0-9]\)\([0-9]\))/set(MARKOV_RELEASE_DATE 2020-01-\2\1)/|is not CMakeLists.txt's MARKOV_RELEASE_DATE
debian/changelog|/^ -- /s/[0-9][0-9]:[0-9][0-9]:[0-9][0-9] [-+][0-9]*$/23:30:00 -0100/|is not CMakeLists.txt's MARKOV_RELEASE_DATE
debian/changelog|/^ -- /s/>  .*$/>/|has no date
debian/changelog|1s/^markovsim /MarkovSim /|names no version of markovsim
CMakeLists.txt|/^set(MARKOV_RELEASE_DATE/d|names no project version or release date
CASES
    ;;
orig)
    name=markovsim-test
    write_orig_tarball "$root" "$work/tree.tar.xz" "$name" || fail "no tarball of the tree"
    copy_source "$root" "$work/copy"
    [ ! -e "$work/copy/.git" ] || fail "the copy has .git"
    # Files of another owner, with other modes and times.
    chmod -R go+w "$work/copy"
    [ "$(id -u)" -ne 0 ] || chown -R 65534:65534 "$work/copy"
    touch -d @0 "$work/copy/CMakeLists.txt"
    write_orig_tarball "$work/copy" "$work/copy.tar.xz" "$name" || fail "no tarball of the copy"
    cmp "$work/tree.tar.xz" "$work/copy.tar.xz" ||
        fail "the tarballs of the tree and of a copy of its files differ"
    epoch=$(date -u -d "$(sed -n '/^ -- /{s/^ -- .*>  //p;q}' "$root/debian/changelog")" +%s)
    expected=$(source_tree_files "$root" | tr '\0' '\n' | grep -v '^debian/' | sed "s,^,$name/,")
    listed=$(tar -tJf "$work/tree.tar.xz")
    [ "$listed" = "$expected" ] ||
        fail "the tarball holds other files than those listed: $(diff <(echo "$expected") <(echo "$listed") | head)"
    TZ=UTC0 tar --full-time --numeric-owner -tvJf "$work/tree.tar.xz" >"$work/verbose"
    expected_time=$(TZ=UTC0 date -d "@$epoch" '+%Y-%m-%d %H:%M:%S')
    others=$(awk -v t="$expected_time" \
        '!(($1 == "-rw-r--r--" || $1 == "-rwxr-xr-x") && $2 == "0/0" && $4 " " $5 == t)' "$work/verbose")
    [ -z "$others" ] || fail "entries not rw-r--r-- or rwxr-xr-x, 0/0, $expected_time: $(head -n 3 <<<"$others")"
    grep -q "^-rwxr-xr-x .* $name/scripts/package\$" "$work/verbose" ||
        fail "scripts/package is not executable in the tarball"
    ;;
ignored)
    command -v git >/dev/null || { echo "no git here"; exit 77; }
    mkdir "$work/no-git"
    ln -s "$(command -v find)" "$(command -v sort)" "$work/no-git/"
    # In one tree a file, or a folder with a file, matching each pattern, at the top and a
    # level down; in another a file named as each folders-only pattern, which git lists.
    for kind in matching files-named-as-folders; do
        copy_source "$root" "$work/$kind"
        cd "$work/$kind"
        git init -q .
        git add -A
        echo notes >untracked-notes.txt
        mkdir -p docs/drafts && echo draft >docs/drafts/untracked.md
        samples=()
        while IFS= read -r line || [ -n "$line" ]; do
            case $line in '' | '#'*) continue ;; esac
            path=${line#/}
            path=${path//\*/x}
            if [[ $path == */ ]]; then
                [ $kind = matching ] && path=${path}inside || path=${path%/}
            elif [ $kind != matching ]; then
                continue
            fi
            samples+=("$path")
            [[ $line == /* ]] || samples+=("app/$path")
        done <.gitignore
        for path in "${samples[@]}"; do
            mkdir -p "$(dirname "$path")"
            echo sample >"$path"
        done
        echo "$kind: ${samples[*]}"
        git ls-files -z --cached --others --exclude-standard | LC_ALL=C sort -z | tr '\0' '\n' >"$work/git"
        for path in "${samples[@]}"; do
            if grep -qxF "$path" "$work/git"; then listed=true; else listed=false; fi
            [ $listed = "$([ $kind = matching ] && echo false || echo true)" ] ||
                fail "git's list of the $kind tree has $path: $listed"
        done
        # As a clone on a machine without git: .git is there, git is not.
        (PATH=$work/no-git source_tree_files .) | tr '\0' '\n' >"$work/without-git"
        diff "$work/git" "$work/without-git" >"$work/diff" ||
            fail "in the $kind tree without git the files listed are not git's: $(cat "$work/diff")"
        grep -qx untracked-notes.txt "$work/without-git" || fail "an untracked file is not listed"
    done
    ;;
*)
    echo "no case $1" >&2
    exit 2
    ;;
esac

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed" >&2
    exit 1
fi
echo "passed: $1"
