# shellcheck shell=bash
# Sourced by the packaging scripts: which files make the program's source, and the version
# and date of the release they are.

# Prints, NUL-separated and sorted bytewise, the paths (relative, no leading ./) of the files
# that make the source in the folder given (default: the current one). In a git work tree,
# where git is installed, those are the tracked files as they are in the working tree, one
# deleted there left out. Elsewhere (a tarball unpacked, a clone on a machine without git)
# every file there is, less .git/ and what the top-level .gitignore ignores: a pattern with a
# slash before its end is taken from the top, one without from any folder, a trailing slash
# matches folders only, as git reads them. A pattern git reads otherwise (a leading !, a
# **) stops it, rather than letting it give another list than git's.
source_tree_files() {
    local top=${1:-.}
    if command -v git >/dev/null 2>&1 &&
        [ "$(git -C "$top" rev-parse --is-inside-work-tree 2>/dev/null)" = true ]; then
        local listed
        listed=$(cd "$top" && git ls-files -z --cached --full-name . | tr '\0' '\n') || return 1
        local path
        while IFS= read -r path; do
            if [ -n "$path" ] && { [ -e "$top/$path" ] || [ -L "$top/$path" ]; }; then printf '%s\0' "$path"; fi
        done <<<"$listed" | LC_ALL=C sort -z
        return 0
    fi
    local prune=(-path ./.git)
    local line pattern
    if [ -f "$top/.gitignore" ]; then
        while IFS= read -r line || [ -n "$line" ]; do
            case $line in
            '' | '#'*) continue ;;
            '!'* | *'**'* | *'\'*)
                echo "source_tree_files: .gitignore's «$line» is read by git alone" >&2
                return 1
                ;;
            esac
            local folders_only=()
            if [[ $line == */ ]]; then
                folders_only=(-type d)
                line=${line%/}
            fi
            if [[ $line == */* ]]; then
                pattern=./${line#/}
            else
                pattern="*/$line"
            fi
            prune+=(-o \( -path "$pattern" "${folders_only[@]}" \))
        done <"$top/.gitignore"
    fi
    (cd "$top" && find . \( "${prune[@]}" \) -prune -o \( -type f -o -type l \) -printf '%P\0') |
        LC_ALL=C sort -z
}

# The release's upstream version and date are set in CMakeLists.txt; the committed
# debian/changelog's newest entry must name the same, or the package would say another
# version than the program. Sets upstream_version, package_version and release_date, and
# fails saying what differs.
read_release() {
    local top=${1:-.}
    upstream_version=$(sed -n 's/^project(MarkovSim VERSION \([0-9.]*\) .*/\1/p' "$top/CMakeLists.txt")
    release_date=$(sed -n 's/^set(MARKOV_RELEASE_DATE \([0-9-]*\))$/\1/p' "$top/CMakeLists.txt")
    if [ -z "$upstream_version" ] || [ -z "$release_date" ]; then
        echo "CMakeLists.txt names no project version or release date" >&2
        return 1
    fi
    # The newest entry's first line and its sign-off line, as dpkg-parsechangelog reads them.
    local head trailer
    head=$(sed -n '1p' "$top/debian/changelog")
    trailer=$(sed -n '/^ -- /{p;q}' "$top/debian/changelog")
    package_version=$(sed -n 's/^markovsim (\([^)]*\)) .*/\1/p' <<<"$head")
    local changelog_date changelog_day
    changelog_date=$(sed -n 's/^ -- .*>  \(.*\)$/\1/p' <<<"$trailer")
    # date takes an empty date as today's.
    changelog_day=
    if [ -n "$changelog_date" ]; then
        changelog_day=$(LC_ALL=C date -u -d "$changelog_date" +%F 2>/dev/null) || changelog_day=
    fi
    local problems=()
    [ -n "$package_version" ] || problems+=("its first line «$head» names no version of markovsim")
    if [ -n "$package_version" ] && [ "${package_version%-*}" != "$upstream_version" ]; then
        problems+=("its version $package_version is not of CMakeLists.txt's $upstream_version")
    fi
    if [ -z "$changelog_day" ]; then
        problems+=("its newest entry has no date («$trailer»)")
    elif [ "$changelog_day" != "$release_date" ]; then
        problems+=("its date «$changelog_date» is not CMakeLists.txt's MARKOV_RELEASE_DATE $release_date")
    fi
    if [ ${#problems[@]} -gt 0 ]; then
        echo "debian/changelog does not agree with CMakeLists.txt:" >&2
        printf '    %s\n' "${problems[@]}" >&2
        echo "A release changes both: a new entry in debian/changelog (dch -v VERSION-1) and" >&2
        echo "project(MarkovSim VERSION ...) with MARKOV_RELEASE_DATE in CMakeLists.txt." >&2
        return 1
    fi
}

# Writes the upstream tarball of the source in TOP to OUT (.tar.xz), its files under one
# folder NAME/, the packaging (debian/) left to the source package's own part: the same
# bytes wherever the same files are, a clone or a tarball unpacked.
# Names in bytewise order, owner and group 0, every time the changelog's date (dpkg's
# SOURCE_DATE_EPOCH), modes without the umask's say (rw-r--r--, or rwxr-xr-x where
# executable), and xz on one thread, which compresses the same input to the same output.
write_orig_tarball() {
    local top=$1 out=$2 name=$3
    local date epoch
    date=$(sed -n '/^ -- /{s/^ -- .*>  //p;q}' "$top/debian/changelog")
    [ -n "$date" ] || { echo "write_orig_tarball: the changelog's newest entry has no date" >&2; return 1; }
    epoch=$(LC_ALL=C date -u -d "$date" +%s) || return 1
    local listed
    listed=$(mktemp)
    source_tree_files "$top" | { grep -zv '^debian/' || true; } >"$listed" ||
        { rm -f "$listed"; return 1; }
    [ -s "$listed" ] || { echo "write_orig_tarball: no files in $top" >&2; rm -f "$listed"; return 1; }
    (cd "$top" && tar --null --no-recursion -T "$listed" --format=gnu --owner=0 --group=0 \
        --numeric-owner --mtime="@$epoch" --mode='a+rX,u+w,go-w' \
        --transform="s,^,$name/,S" -cf -) | xz -6 -T1 -c >"$out"
    local status=("${PIPESTATUS[@]}")
    rm -f "$listed"
    [ "${status[0]}" = 0 ] && [ "${status[1]}" = 0 ]
}
