#!/usr/bin/env bash
# The README's commands for a fresh Debian machine. They need nothing but bash,
# which every Debian has (a minimal Debian has no make, git, cmake or sudo):
#
#   bash scripts/build.sh demo      install, build, run the demo (scripts/demo.sh)
#   bash scripts/build.sh test      install, build, run every test (CTest)
#   bash scripts/build.sh package   install, build, make the Debian package
#   bash scripts/build.sh build     install and build
#   bash scripts/build.sh deps      install the packages only
#
# Each first installs the Debian packages that are missing
# (scripts/install-deps.sh: as root, or through sudo), then configures and
# builds into BUILD. The Makefile's targets of the same names call this script.
#
# Environment: BUILD (the build folder, default build), JOBS (parallel jobs,
# default the number of cores), CMAKE_FLAGS (more options for cmake, split at
# blanks).
set -euo pipefail
SRC="$(cd "$(dirname "$0")/.." && pwd)"
BUILD=${BUILD:-build}
JOBS=${JOBS:-$(nproc)}
CMAKE_FLAGS=${CMAKE_FLAGS:-}

usage() { echo "usage: bash scripts/build.sh deps|build|demo|test|package" >&2; exit 2; }
[ $# -eq 1 ] || usage

deps() { bash "$SRC/scripts/install-deps.sh"; }

build() {
  deps
  # shellcheck disable=SC2086 # CMAKE_FLAGS holds several options
  cmake -S "$SRC" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $CMAKE_FLAGS
  cmake --build "$BUILD" -j "$JOBS"
}

cd "$SRC"
case $1 in
  deps) deps ;;
  build) build ;;
  demo)
    build
    bash scripts/demo.sh "$BUILD"
    ;;
  test)
    build
    cd "$BUILD"
    QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$JOBS"
    ;;
  package)
    build
    cmake --build "$BUILD" --target package
    ;;
  *) usage ;;
esac
