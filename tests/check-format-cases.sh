#!/usr/bin/env bash
# Shows that check-format.sh refuses a tree with an unformatted file, names that file, and
# passes formatted trees and files inside build trees, whatever they look like.
# usage: check-format-cases.sh CHECK_SCRIPT STYLE_FILE
set -uo pipefail
check=${1:?usage: check-format-cases.sh CHECK_SCRIPT STYLE_FILE}
style=${2:?usage: check-format-cases.sh CHECK_SCRIPT STYLE_FILE}
formatter=${CLANG_FORMAT:-clang-format-19}
command -v "$formatter" > /dev/null || { echo "$formatter is not installed" >&2; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

formatted=$'int twice(int x) {\n    return 2 * x;\n}\n'
unformatted=$'int twice( int x ){return 2*x;}\n'
failures=0
# name | files to write (path=content-variable, space-separated) | expected exit | expected in output
cases=(
  "formatted tree|src/a.cpp=formatted src/a.h=formatted|0|2 files formatted"
  "one unformatted source|src/a.cpp=formatted src/b.cpp=unformatted|1|not formatted: src/b.cpp"
  "unformatted header|inc/c.h=unformatted|1|not formatted: inc/c.h"
  "build trees are not the tree's|src/a.cpp=formatted out/gen.cpp=unformatted out/CMakeCache.txt=formatted|0|1 files formatted"
  "other files are not C++|src/a.cpp=formatted notes.txt=unformatted|0|1 files formatted"
)
for entry in "${cases[@]}"; do
  IFS='|' read -r name writes want_status want_text <<< "$entry"
  tree="$work/tree"
  rm -rf "$tree" && mkdir -p "$tree" && cp "$style" "$tree/.clang-format"
  for write in $writes; do
    path=${write%%=*}
    mkdir -p "$tree/$(dirname "$path")"
    variable=${write#*=}
    printf '%s' "${!variable}" > "$tree/$path"
  done
  output=$(bash "$check" "$tree" 2>&1)
  status=$?
  if [ "$status" -ne "$want_status" ] || [[ "$output" != *"$want_text"* ]]; then
    echo "FAIL: $name: exit $status (wanted $want_status), output:"
    echo "$output" | sed 's/^/    /'
    failures=$((failures + 1))
  else
    echo "ok: $name"
  fi
done
[ "$failures" -eq 0 ]
