#!/usr/bin/env bash
# Builds everything, tests included, in the build types whose optimisers find
# warnings that the default RelWithDebInfo build does not: Release (-O3) with GCC and
# MinSizeRel (-Os) with Clang, so that CI also builds the whole tree with the other
# compiler. Warnings are errors here, as in the project's other builds; a user's plain
# build of any type only warns. Both builds' tests run. (The Debug build is the
# sanitizer pass's, scripts/test-sanitizers.sh.)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

bash "$root/scripts/install-deps.sh"

# Qt WebEngine refuses to start as root unless its sandbox is switched off.
if [ "$(id -u)" -eq 0 ]; then export QTWEBENGINE_DISABLE_SANDBOX=1; fi

# build_and_test TYPE C_COMPILER CXX_COMPILER: a fresh configure of its own folder, so
# that the compiler chosen is the one used.
build_and_test() {
  local type=$1 cc=$2 cxx=$3
  local build
  build="$root/build-$(echo "$type" | tr '[:upper:]' '[:lower:]')-$cc"
  CC=$cc CXX=$cxx cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="$type" \
    -DPRICELOOKUP_WARNINGS_AS_ERRORS=ON
  cmake --build "$build" --parallel "$(nproc)"
  ctest --test-dir "$build" --output-on-failure --parallel "$(nproc)" --timeout 600
}

build_and_test Release gcc g++
build_and_test MinSizeRel clang clang++
