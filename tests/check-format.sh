#!/usr/bin/env bash
# Fails when a C++ file of the tree is not as clang-format writes it with the committed
# .clang-format, and names each such file with the first lines that would change.
# usage: check-format.sh SOURCE_DIR
# One clang-format release for everyone (19, on Debian 12 and 13): other releases place
# a few constructs differently, and the check must not depend on who runs it.
set -euo pipefail
root=${1:?usage: check-format.sh SOURCE_DIR}
formatter=${CLANG_FORMAT:-clang-format-19}
if ! command -v "$formatter" > /dev/null; then
  echo "check-format: $formatter is not installed (scripts/install-deps.sh installs it)" >&2
  exit 77
fi
cd "$root"

# Every C++ file outside build trees (folders with a CMakeCache.txt) and .git.
mapfile -d '' files < <(find . \( -name .git -o -type d -exec test -e '{}/CMakeCache.txt' \; \) -prune \
  -o -type f \( -name '*.cpp' -o -name '*.h' \) -print0 | sort -z)

# One formatter run for the whole tree; the files it complains about are then shown.
if "$formatter" --style=file --dry-run --Werror "${files[@]}" > /dev/null 2>&1; then
  echo "check-format: ${#files[@]} files formatted"
  exit 0
fi
unformatted=0
for file in "${files[@]}"; do
  if ! "$formatter" --style=file "$file" | cmp -s - "$file"; then
    unformatted=$((unformatted + 1))
    echo "not formatted: ${file#./}"
    "$formatter" --style=file "$file" | diff -u "$file" - | sed -n '3,12p' || true
  fi
done
echo "check-format: $unformatted of ${#files[@]} files differ; run $formatter -i on them"
exit 1
