#!/usr/bin/env bash
# Builds everything, tests included, in the build types whose optimisers find
# warnings that the default RelWithDebInfo build does not: Release (-O3) and
# MinSizeRel (-Os). Warnings are errors here, as in the project's other builds; a
# user's plain build of any type only warns. The Release build's tests run too. (The
# Debug build is the sanitizer pass's, scripts/test-sanitizers.sh.)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

bash "$root/scripts/install-deps.sh"

for type in Release MinSizeRel; do
  build="$root/build-$(echo "$type" | tr '[:upper:]' '[:lower:]')"
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="$type" \
    -DPRICELOOKUP_WARNINGS_AS_ERRORS=ON
  cmake --build "$build" --parallel "$(nproc)"
done

# Qt WebEngine refuses to start as root unless its sandbox is switched off.
if [ "$(id -u)" -eq 0 ]; then export QTWEBENGINE_DISABLE_SANDBOX=1; fi

ctest --test-dir "$root/build-release" --output-on-failure --parallel "$(nproc)" --timeout 600
