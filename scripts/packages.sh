# Sourced by the other scripts: installs the Debian packages they need when any is missing.

# Everything to build, test and run: compilers and build tools, GoogleTest, Google
# Benchmark, Qt 6 with its platform plugins and Qt Charts, clang's fuzzing and sanitizer
# runtimes, a Tahoma-compatible font, and Xvfb, xdotool and ImageMagick for screenshots.
MARKOV_PACKAGES=(
    cmake ninja-build g++ clang libclang-rt-14-dev
    libgtest-dev libbenchmark-dev
    qt6-base-dev qt6-qpa-plugins qt6-charts-dev
    fonts-wine fonts-dejavu-core
    xvfb xauth x11-utils xdotool imagemagick
)

ensure_packages() {
    local missing=()
    local package
    for package in "${MARKOV_PACKAGES[@]}"; do
        if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
            missing+=("$package")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing missing packages: ${missing[*]}"
    local sudo=()
    [ "$(id -u)" -ne 0 ] && sudo=(sudo)
    "${sudo[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
}
