# Debian packages the build needs, and a function that installs the missing ones.
# Sourced by the set-up scripts.

QUILLMERE_BUILD_PACKAGES=(
    g++ cmake ninja-build ccache pkg-config python3
    juce-modules-source
    # Highway: the voice lanes' vector code and its run-time choice of instruction set
    libhwy-dev
    # utf8proc: preset names in one Unicode form (linked statically)
    libutf8proc-dev
    # JUCE's Linux back ends: audio, fonts, X11 windows
    libasound2-dev libfreetype-dev libfontconfig1-dev
    libx11-dev libxcomposite-dev libxcursor-dev libxext-dev libxinerama-dev libxrandr-dev libxrender-dev
    # Debian's JUCE uses the system's image codecs and zlib
    libpng-dev libjpeg-dev zlib1g-dev
    # JACK's headers for the standalone, which loads libjack at run time
    libjack-jackd2-dev
)

# What scripts/package.sh needs beyond the build: the icon's renderer and
# Debian's packaging tools (dpkg-shlibdeps works out the dependencies).
QUILLMERE_PACKAGE_PACKAGES=(
    librsvg2-bin dpkg-dev file
)

QUILLMERE_TEST_PACKAGES=(
    libgtest-dev libgmock-dev
    lilv-utils lv2-dev
    # the LV2 tempo test's own host is written on lilv
    liblilv-dev
    python3-mido
    xvfb xauth fonts-dejavu-core
    # the drag test: xdotool drives the pointer, a GTK window receives the drop
    xdotool python3-gi gir1.2-gtk-3.0
    # libFuzzer and the sanitizers' runtimes for the fuzzers
    clang libclang-rt-14-dev
    # the DAW acceptance test: Ardour's headless Lua tool, numpy for the analysis
    ardour python3-numpy
    # Google Benchmark, for a build with -DQUILLMERE_BUILD_BENCHMARKS=ON
    libbenchmark-dev
    # the standalone on a JACK server; the package's checks
    jackd2 lintian desktop-file-utils man-db
)

# Installs whichever of the given packages are missing (as root, or through sudo).
install_missing_packages() {
    local missing=()
    for package in "$@"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
    done

    [ ${#missing[@]} -eq 0 ] && return 0

    echo "Installing Debian packages: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# Configures and builds into build/ with the given extra CMake arguments.
configure_and_build() {
    local root
    root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
    cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=Release "$@"
    cmake --build "$root/build"
}
