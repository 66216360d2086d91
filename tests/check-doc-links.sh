#!/usr/bin/env bash
# Checks every relative link of README.md and docs/*.md: the file it names must exist,
# and a "#part" after it must be a heading of that file. Links to other sites
# (http:, https:, mailto:) are left alone; nothing goes to the network. Links inside
# code (`...` and fenced blocks) are not links and are skipped.
#   check-doc-links.sh SOURCE_DIR        -> one line per broken link, status 1 if any
set -uo pipefail
root=$1

# The anchors GitHub gives a file's headings: lower case, punctuation dropped, spaces
# as hyphens; a repeated heading gets -1, -2 ... after it.
anchors() {
  local fenced=0 line slug
  declare -A seen=()
  while IFS= read -r line; do
    if [[ $line == '```'* ]]; then fenced=$((1 - fenced)); continue; fi
    [ "$fenced" = 1 ] && continue
    [[ $line =~ ^#{1,6}[[:space:]]+(.*)$ ]] || continue
    slug=$(printf '%s' "${BASH_REMATCH[1]}" | sed -E 's/[[:space:]]+#+[[:space:]]*$//' |
      tr '[:upper:]' '[:lower:]' | sed -E 's/[^[:alnum:] _-]//g; s/ /-/g')
    if [ -n "${seen[$slug]:-}" ]; then
      echo "$slug-${seen[$slug]}"
      seen[$slug]=$((seen[$slug] + 1))
    else
      echo "$slug"
      seen[$slug]=1
    fi
  done <"$1"
}

# Every link target of a Markdown file as "LINE TARGET": inline links and pictures
# [text](target "title"), and reference definitions [name]: target.
targets() {
  local fenced=0 number=0 line rest
  local definition='^[[:space:]]*\[[^]]+\]:[[:space:]]+([^[:space:]]+)'
  local inline='\]\(([^)[:space:]]*)([[:space:]]+"[^"]*")?\)'
  local code='`[^`]*`'
  while IFS= read -r line; do
    number=$((number + 1))
    if [[ $line == '```'* ]]; then fenced=$((1 - fenced)); continue; fi
    [ "$fenced" = 1 ] && continue
    while [[ $line =~ $code ]]; do line=${line/"${BASH_REMATCH[0]}"/}; done
    if [[ $line =~ $definition ]]; then
      echo "$number ${BASH_REMATCH[1]}"
    fi
    rest=$line
    while [[ $rest =~ $inline ]]; do
      echo "$number ${BASH_REMATCH[1]}"
      rest=${rest#*"${BASH_REMATCH[0]}"}
    done
  done <"$1"
}

shopt -s nullglob
files=("$root/README.md" "$root"/docs/*.md)
if [ ! -f "$root/README.md" ]; then
  echo "no README.md under $root"
  exit 1
fi

broken=0
declare -A headings=()
for file in "${files[@]}"; do
  dir=$(dirname "$file")
  shown=${file#"$root"/}
  while read -r number target; do
    case $target in
      http://* | https://* | mailto:*) continue ;;
      '') echo "$shown:$number: empty link"; broken=1; continue ;;
    esac
    path=${target%%#*}
    part=
    [[ $target == *'#'* ]] && part=${target#*#}
    if [ -z "$path" ]; then
      destination=$file
    elif [[ $path == /* ]]; then
      destination=$root$path
    else
      destination=$dir/$path
    fi
    if [ ! -e "$destination" ]; then
      echo "$shown:$number: $target: no such file"
      broken=1
      continue
    fi
    if [ -n "$part" ]; then
      # Each file's headings are worked out once. They are read whole before grep, as
      # grep -q stops at the first match, which would break a pipe.
      if [ -z "${headings[$destination]+known}" ]; then
        headings[$destination]=$([[ $destination == *.md ]] && anchors "$destination")
      fi
      if ! grep -qxF -- "$part" <<<"${headings[$destination]}"; then
        echo "$shown:$number: $target: no heading #$part there"
        broken=1
      fi
    fi
  done < <(targets "$file")
done
exit "$broken"
