#!/usr/bin/env bash
# Runs check-doc-links.sh on small trees of its own and checks that it passes good links
# and finds each kind of broken one, so that the check of the real pages can be trusted.
#   check-doc-links-cases.sh PATH/TO/check-doc-links.sh
set -uo pipefail
check=$1
work=$(mktemp -d /tmp/doc-links-cases.XXXXXX)
trap 'rm -rf "$work"' EXIT

# Each case: its name, the status the check must end with (0 good, 1 broken), and the
# text of docs/page.md. Every tree also has README.md linking to the page,
# docs/other.md with the headings "Other page" and "Wayland" (twice), and docs/shot.png.
cases=(
  'relative link to a page|0|See [other](other.md).'
  'link to a heading|0|See [Wayland](other.md#wayland).'
  'link to a repeated heading|0|See [the second](other.md#wayland-1).'
  'link to a heading of the same page|0|# Page
See [above](#page).'
  'picture|0|![shot](shot.png)'
  'link up to the README|0|Back to the [README](../README.md).'
  'link with a title|0|See [other](other.md "the other page").'
  'reference definition|0|See [other][o].

[o]: other.md'
  'other sites and mail are not looked up|0|[a](https://example.invalid/x) [b](http://example.invalid) [c](mailto:a@example.invalid)'
  'links inside code are no links|0|`[a](missing.md)` and
```
[b](missing.md)
```'
  'missing page|1|See [gone](gone.md).'
  'missing picture|1|![shot](missing.png)'
  'missing heading|1|See [x](other.md#no-such-part).'
  'repeated heading counted once too often|1|See [x](other.md#wayland-2).'
  'missing heading of the same page|1|See [x](#nowhere).'
  'link relative to the wrong folder|1|See [README](README.md).'
  'second link of a line broken|1|[a](other.md) and [b](gone.md)'
  'missing reference definition target|1|[o]: gone.md'
  'empty link|1|See [nothing]().'
)

failed=0
for entry in "${cases[@]}"; do
  name=${entry%%|*}
  rest=${entry#*|}
  expected=${rest%%|*}
  page=${rest#*|}
  tree=$work/tree
  rm -rf "$tree"
  mkdir -p "$tree/docs"
  printf 'Read [the page](docs/page.md).\n' >"$tree/README.md"
  printf '# Other page\n\n## Wayland\n\n## Wayland\n' >"$tree/docs/other.md"
  : >"$tree/docs/shot.png"
  printf '%s\n' "$page" >"$tree/docs/page.md"
  output=$(bash "$check" "$tree" 2>&1)
  status=$?
  if [ "$status" != "$expected" ]; then
    echo "FAIL: $name: status $status, expected $expected; it said: $output"
    failed=1
  elif [ "$expected" = 1 ] && ! grep -q '^docs/page.md:' <<<"$output"; then
    echo "FAIL: $name: the broken link is not named: $output"
    failed=1
  else
    echo "ok: $name"
  fi
done

# A broken link in the README itself is found too.
tree=$work/tree
rm -rf "$tree"
mkdir -p "$tree/docs"
printf 'Read [the page](docs/gone.md).\n' >"$tree/README.md"
if bash "$check" "$tree" >/dev/null 2>&1; then
  echo "FAIL: a broken link in README.md passed"
  failed=1
else
  echo "ok: broken link in the README"
fi
exit "$failed"
