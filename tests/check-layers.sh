#!/usr/bin/env bash
# Lists every include that crosses from one library's folder into another's and fails
# on any that points up the layers, or on Qt in a folder that must build without it.
#   check-layers.sh SOURCE_DIR
set -uo pipefail
root=$1

# Each folder and the folders its sources may include, from the bottom up.
declare -A allowed=(
  [controls]=""
  [gbk]=""
  [lifecycle]="controls gbk"
  [fetch]=""
  [listing]=""
  [search]="controls fetch listing gbk"
  [view]="controls gbk"
  [webpane]=""
  [ui]="controls gbk webpane"
  [app]="controls gbk lifecycle fetch search view ui"
  [catalogue]="gbk"
)
# Folders whose code runs without a display: no Qt header at all.
toolkit_free="controls gbk lifecycle fetch listing search view catalogue"

failed=0
for folder in "${!allowed[@]}"; do
  while IFS=: read -r file line include; do
    target=${include#*\"}
    target=${target%%/*}
    [ "$target" = "$folder" ] && continue
    echo "$file:$line -> $target/"
    case " ${allowed[$folder]} " in
      *" $target "*) ;;
      *) echo "  FAILED: $folder/ may not include $target/"; failed=1 ;;
    esac
  done < <(cd "$root" && grep -rnoE '^#include "[a-z_]+/[^"]+"' --include='*.h' --include='*.cpp' --include='*.in' "$folder")
done

for folder in $toolkit_free; do
  if (cd "$root" && grep -rnE '^#include <Q' --include='*.h' --include='*.cpp' "$folder"); then
    echo "FAILED: $folder/ includes Qt"
    failed=1
  fi
done

if [ "$failed" -ne 0 ]; then exit 1; fi
echo "every include points down the layers"
