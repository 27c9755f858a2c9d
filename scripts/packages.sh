# Sourced by the other scripts: installs the Debian packages they need when any is missing.

# Everything to build, test and run: compilers and build tools; GoogleTest and Google
# Benchmark; GMP, whose integers round a fraction in a cell exactly; Qt 6 with its platform
# plugins, Qt Charts and Qt's OpenGL module (Qt Charts' CMake package needs it, yet
# qt6-charts-dev does not pull it in), Qt SVG (charts saved as SVG), and Qt's private headers
# (the window tests ask for a close as the window manager does, through Qt's platform
# interface); Qt's own Russian texts (its file dialog, its context menus); clang's fuzzing
# and sanitizer runtimes; a Tahoma-compatible font; the C library's locales; appstream,
# groff and desktop-file-utils to check the metainfo, the manual page and the desktop entry;
# Xvfb, xdotool and ImageMagick for screenshots; poppler's tools (pdftotext, pdfinfo,
# pdffonts, pdfimages, pdftoppm), with which the report's tests read its PDF back; the
# screen reader Orca with the accessibility bus and a D-Bus session daemon, which the screen
# reader's test runs; LibreOffice Calc without its window, which reads the experiments'
# data files back; and Python, which checks the links between the README and docs/. The
# tests' scripts also call Python (with the AT-SPI bindings through which the test of a file
# named at start reads the window) and ps, the manual pages' test man and col, and the source
# tarball's test xz: a minimal Debian has none of them, and the packages that bring them
# today are no promise that they always will.
MARKOV_PACKAGES=(
    cmake ninja-build g++ clang libclang-rt-14-dev
    libgtest-dev libbenchmark-dev libgmp-dev
    qt6-base-dev qt6-base-private-dev qt6-qpa-plugins qt6-charts-dev libqt6opengl6-dev qt6-svg-dev
    qt6-translations-l10n
    locales appstream groff-base desktop-file-utils
    fonts-wine fonts-dejavu-core
    xvfb xauth x11-utils xdotool imagemagick
    poppler-utils
    orca at-spi2-core dbus-daemon
    python3 python3-gi gir1.2-atspi-2.0 procps
    libreoffice-calc-nogui
    man-db bsdextrautils xz-utils
)

# What building and checking the Debian package needs: its build tools, the build
# dependencies in debian/control (dpkg-buildpackage refuses to start without them), lintian,
# and the validators of the desktop entry and the metainfo; man-db, with which the installed
# package's test finds the manual page; apt-utils and gnupg, which make and sign a lab's
# repository.
MARKOV_PACKAGE_TOOLS=(
    build-essential dpkg-dev debhelper fakeroot lintian desktop-file-utils appstream man-db
    apt-utils gnupg xz-utils
    cmake qt6-base-dev qt6-charts-dev libqt6opengl6-dev qt6-svg-dev libgmp-dev
)

# Runs a command as root: through sudo when the scripts are not run as root.
as_root() {
    if [ "$(id -u)" -ne 0 ]; then sudo "$@"; else "$@"; fi
}

# Installs the packages named, or MARKOV_PACKAGES when none is named. Where it cannot become
# root (not root, no sudo) it prints the command to run as root and fails instead.
ensure_packages() {
    local wanted=("$@")
    [ ${#wanted[@]} -eq 0 ] && wanted=("${MARKOV_PACKAGES[@]}")
    local missing=()
    local package
    for package in "${wanted[@]}"; do
        if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
            missing+=("$package")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    if [ "$(id -u)" -ne 0 ] && ! command -v sudo >/dev/null; then
        echo "Some packages are missing, and there is no sudo here. Run as root:" >&2
        echo "    apt-get install --no-install-recommends ${missing[*]}" >&2
        return 1
    fi
    echo "Installing missing packages: ${missing[*]}"
    as_root apt-get update -qq
    as_root env DEBIAN_FRONTEND=noninteractive \
        apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# The tests run under a Russian and an English desktop's locales, as the C library itself
# sees them; a fresh Debian generates neither.
MARKOV_LOCALES=(ru_RU.UTF-8 en_US.UTF-8)

ensure_locales() {
    local missing=()
    local name
    for name in "${MARKOV_LOCALES[@]}"; do
        # locale -a lists ru_RU.UTF-8 as ru_RU.utf8.
        if ! locale -a 2>/dev/null | grep -qix "${name%%.*}.utf-\?8"; then
            missing+=("$name")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Generating missing locales: ${missing[*]}"
    for name in "${missing[@]}"; do
        as_root sed -i "s/^# *\(${name} UTF-8\)/\1/" /etc/locale.gen
        grep -qx "${name} UTF-8" /etc/locale.gen ||
            echo "${name} UTF-8" | as_root tee -a /etc/locale.gen >/dev/null
    done
    as_root locale-gen
}
