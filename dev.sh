#!/usr/bin/env bash
# Quick start on Debian 12: installs what the build needs, builds, and runs the demo or the tests.
#   ./dev.sh demo    build and start the demo
#   ./dev.sh test    build plainly and with AddressSanitizer + UndefinedBehaviorSanitizer, run
#                    every test in both
#   ./dev.sh build   build only (preset "default")
set -euo pipefail
cd "$(dirname "$0")"

PACKAGES=(build-essential cmake ninja-build pkg-config libsdl2-dev libpng-dev libgtest-dev
          libbenchmark-dev googletest)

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

demo() {
    mkdir -p out
    say "running the sample script headless; screenshots go to out/"
    build/default/glyphdemo --headless --script frontend/sample.script
    ls out/*.png
}

case "${1:-}" in
    demo)
        install_packages
        build default
        demo
        ;;
    test)
        install_packages
        build default
        build asan
        run_tests default
        run_tests asan
        say "all tests passed"
        ;;
    build)
        install_packages
        build default
        ;;
    *)
        sed -n '2,6s/^# \{0,1\}//p' "$0" >&2
        exit 2
        ;;
esac
