#!/usr/bin/env bash
# Quick start on Debian 12: installs what the build needs, builds, and runs the demo or the tests.
#   ./dev.sh demo    build and start the demo
#   ./dev.sh test    build plainly and with AddressSanitizer + UndefinedBehaviorSanitizer, run
#                    every test in both; then build each CMake build type without the presets
#   ./dev.sh build   build only (preset "default")
#   ./dev.sh fuzz    build the libFuzzer targets with clang in build/fuzz and run each for
#                    GLYPHDEMO_FUZZ_SECONDS (60) on a copy of its seed corpus
#   ./dev.sh format  lay out every C++ source with clang-format (the tests check the layout)
#   ./dev.sh package build the Debian packages glyphdemo, glyphdemo-window and glyphdemo-dev in
#                    build/package and check them with lintian
#   ./dev.sh web     build the page into build/web and serve it at http://127.0.0.1:8080/
#   ./dev.sh web-build  build the page only (build/web: index.html, glyphdemo.js, .wasm)
set -euo pipefail
cd "$(dirname "$0")"

# libxtst-dev: the client of the window's key benchmark sends its keys through XTEST.
PACKAGES=(build-essential cmake ninja-build pkg-config libsdl2-dev libpng-dev libgif-dev zlib1g-dev
          libgtest-dev libbenchmark-dev libncurses-dev libchafa-dev libglib2.0-dev libxtst-dev)

# The window's end-to-end test runs the real window on a virtual X server; the terminal's runs
# under tmux and checks its escape sequences with pyte. The glyph exports are read back by the
# programs of their formats: bdftopcf (xfonts-utils) and the imaging library's PCF reader
# (python3-pil), psfgettable (kbd), nasm.
TEST_PACKAGES=(xvfb xdotool x11-apps x11-utils python3 openbox clang-format tmux python3-pyte
               xfonts-utils python3-pil kbd nasm)
# The installed program's tests: its manual page, desktop entry, AppStream metadata and Debian
# packages.
PACKAGE_PACKAGES=(file man-db desktop-file-utils appstream lintian)

FUZZ_PACKAGES=(clang-14 libclang-rt-14-dev)

# The page: Debian's emscripten, pako's deflate for the page's PNG and terser to minify its
# script. Its tests drive Debian's chromium with playwright-core from npm
# (tests/web/package-lock.json); it downloads no browser.
WEB_PACKAGES=(emscripten node-pako node-terser python3)
WEB_TEST_PACKAGES=(chromium)
WEB_PORT=8080

say() { printf '==> %s\n' "$*"; }

install_packages() {
    local missing=() package
    for package in "${PACKAGES[@]}"; do
        if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
            missing+=("$package")
        fi
    done
    if ((${#missing[@]} == 0)); then
        return
    fi
    say "installing ${missing[*]}"
    local sudo=()
    if [[ $(id -u) -ne 0 ]]; then
        if ! command -v sudo >/dev/null; then
            echo "dev.sh: need root or sudo to install: ${missing[*]}" >&2
            exit 1
        fi
        sudo=(sudo)
    fi
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends \
        "${missing[@]}"
}

build() {
    local preset=$1
    say "building (preset $preset)"
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset"
}

run_tests() {
    local preset=$1
    say "testing (preset $preset)"
    ctest --preset "$preset" -j "$(nproc)"
}

# Every build type builds with warnings as errors from a plain configure, as a packager would
# configure. The presets already build the tests at Debug's and RelWithDebInfo's optimisation
# (asan, default), so those two build the programs only; Release (-O3) and MinSizeRel (-Os),
# where the compiler's warnings differ, build everything.
build_types() {
    local type extra
    for type in Debug RelWithDebInfo Release MinSizeRel; do
        extra=(-DCMAKE_REQUIRE_FIND_PACKAGE_GTest=ON -DCMAKE_REQUIRE_FIND_PACKAGE_benchmark=ON)
        if [[ $type == Debug || $type == RelWithDebInfo ]]; then
            extra=(-DBUILD_TESTING=OFF -DGLYPHDEMO_BENCH=OFF)
        fi
        say "building build type $type (build/types/$type)"
        cmake -S . -B "build/types/$type" -G Ninja -DCMAKE_BUILD_TYPE="$type" \
            -DGLYPHDEMO_WERROR=ON "${extra[@]}" >/dev/null
        cmake --build "build/types/$type"
    done
}

# Debian's own compiler and linker flags (hardened) for the packaged programs.
package() {
    local flags
    say "building the Debian packages (build/package)"
    flags=$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get CPPFLAGS)
    CXXFLAGS="$flags $(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get CXXFLAGS)" \
    LDFLAGS=$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get LDFLAGS) \
        cmake -S . -B build/package -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX=/usr -DGLYPHDEMO_WERROR=ON -DBUILD_TESTING=OFF \
        -DGLYPHDEMO_BENCH=OFF >/dev/null
    cmake --build build/package
    rm -f build/package/*.deb
    (cd build/package && cpack -G DEB >/dev/null)
    say "lintian"
    lintian --display-info build/package/*.deb
    say "packages:"
    ls build/package/*.deb
}

fuzz() {
    local seconds=${GLYPHDEMO_FUZZ_SECONDS:-60} seeds name corpus status
    say "building the fuzz targets (clang, build/fuzz)"
    # Optimised, but without NDEBUG: the assertions stay in.
    cmake -S . -B build/fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++-14 \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g" \
        -DGLYPHDEMO_FUZZ=ON -DBUILD_TESTING=OFF -DGLYPHDEMO_BENCH=OFF -DGLYPHDEMO_WINDOW=OFF \
        >/dev/null
    cmake --build build/fuzz --target fuzzers
    for seeds in fuzz/corpus/*/; do
        name=$(basename "$seeds")
        corpus=build/fuzz/corpus/$name
        mkdir -p "$corpus"
        cp -n "$seeds"* "$corpus"/
        say "fuzzing $name for $seconds s"
        # A case that takes 10 s is a hang; a finding is written as build/fuzz/<target>-crash-*.
        status=0
        "build/fuzz/fuzz/$name" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
            -artifact_prefix="build/fuzz/$name-" "$corpus" >"build/fuzz/$name.log" 2>&1 ||
            status=$?
        grep -Ev '^#[0-9]+[[:space:]]+(NEW|REDUCE)|^".*" # Uses: ' "build/fuzz/$name.log" || true
        if ((status != 0)); then
            echo "dev.sh: $name found a fault (log: build/fuzz/$name.log)" >&2
            exit 1
        fi
    done
    say "fuzzing found nothing"
}

demo() {
    if [[ -n ${DISPLAY:-} || -n ${WAYLAND_DISPLAY:-} ]]; then
        say "starting the demo in a window"
        exec build/default/glyphdemo
    fi
    mkdir -p out
    say "no display here: running the sample script headless; screenshots go to out/"
    build/default/glyphdemo --headless --script frontend/sample.script
    ls out/*.png
}

# emscripten's tools look for acorn among Debian's node modules; node runs the unit tests
# without its fetch(), which the module's loader would take for a browser's.
web_build() {
    say "building the page (build/web)"
    export NODE_PATH=/usr/share/nodejs
    emcmake cmake -S . -B build/web-tree -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DGLYPHDEMO_WERROR=ON -DGLYPHDEMO_PAGE_DIR="$PWD/build/web" \
        "-DCMAKE_CROSSCOMPILING_EMULATOR=$(command -v node);--no-experimental-fetch" >/dev/null
    cmake --build build/web-tree
    ls -l build/web
}

web_serve() {
    say "serving build/web at http://127.0.0.1:$WEB_PORT/ (Ctrl+C stops)"
    exec python3 -m http.server "$WEB_PORT" --bind 127.0.0.1 --directory build/web
}

web_tests() {
    say "testing the core as wasm under node (build/web-tree)"
    ctest --test-dir build/web-tree -j "$(nproc)" --output-on-failure
    if ! command -v npm >/dev/null; then
        PACKAGES=(npm)
        install_packages
    fi
    (cd tests/web && npm ci --no-audit --no-fund --loglevel=error)
    say "testing the page in headless Chromium"
    GLYPHDEMO_BINARY="$PWD/build/default/glyphdemo" node --test tests/web/
}

format() {
    git ls-files -z --cached --others --exclude-standard '*.cpp' '*.h' | xargs -0 clang-format -i
}

case "${1:-}" in
    demo)
        install_packages
        build default
        demo
        ;;
    test)
        PACKAGES+=("${TEST_PACKAGES[@]}" "${PACKAGE_PACKAGES[@]}" "${WEB_PACKAGES[@]}"
                   "${WEB_TEST_PACKAGES[@]}")
        install_packages
        build default
        build asan
        run_tests default
        run_tests asan
        build_types
        web_build
        web_tests
        say "all tests passed"
        ;;
    build)
        install_packages
        build default
        ;;
    fuzz)
        PACKAGES+=("${FUZZ_PACKAGES[@]}")
        install_packages
        fuzz
        ;;
    package)
        PACKAGES+=("${PACKAGE_PACKAGES[@]}")
        install_packages
        package
        ;;
    web)
        PACKAGES=("${WEB_PACKAGES[@]}")
        install_packages
        web_build
        web_serve
        ;;
    web-build)
        PACKAGES=("${WEB_PACKAGES[@]}")
        install_packages
        web_build
        ;;
    format)
        PACKAGES=(clang-format)
        install_packages
        format
        ;;
    *)
        sed -n '2,14s/^# \{0,1\}//p' "$0" >&2
        exit 2
        ;;
esac
