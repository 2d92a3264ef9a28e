#!/usr/bin/env bash
# Holds the tree to the floors that docs/architecture.md states: every
# source file of a floor includes its own headers and those of the floors
# its row names under "Uses", and system headers only where the guide's
# sentence on them names the seams. The table and that sentence are read
# from the guide itself, so that the rule is written once. In the quick
# suite as the CTest test layout_check.
# Usage: scripts/check-layout.sh [SOURCE_DIR]
set -u
root=$(cd "${1:-$(dirname "$0")/..}" && pwd)
doc=$root/docs/architecture.md
[ -f "$doc" ] || { echo "check-layout: $doc is missing"; exit 1; }

# Operating system headers (not the C or C++ library's).
system_header='^#include <(windows|winsock2|ws2tcpip|mswsock|shellapi|shlobj|objbase|io|direct|process|dlfcn|pthread|unistd|fcntl|dirent|spawn|termios|poll|pwd|grp|sys/[^>]+|netinet/[^>]+|arpa/[^>]+|net/[^>]+)\.h>'

# The include prefixes a floor's name in the table stands for.
prefixes_of() {
  case "$1" in
    include/) for h in "$root"/include/*.h; do echo "=$(basename "$h")"; done ;;
    format.h) echo "=remotefile/format.h" ;;
    src/*/) local name=${1#src/}; echo "${name%/}/" ;;
    tools/irsignal/ | irsignal) echo "irsignal/" ;;
    sim/) for h in "$root"/sim/*.h; do echo "=$(basename "$h")"; done ;;
    tools/irhost/)
      for d in "$root"/tools/irhost/*/; do echo "$(basename "$d")/"; done
      for h in "$root"/tools/irhost/*.h; do echo "=$(basename "$h")"; done
      ;;
    platform | common | records | transceiver | remotefile | ir | plugin) echo "$1/" ;;
  esac
}

failures=0
floors=0
# Each row of the floors table: | `FOLDER/` | what | uses |
while IFS= read -r row; do
  folder=$(sed -E 's/^\| `([^`]+)`.*/\1/' <<<"$row")
  [ -d "$root/$folder" ] || continue
  uses=${row##*|}
  uses=$(sed -E 's/\| *$//' <<<"${row%|*}")
  uses=${uses##*|}
  allowed=$(prefixes_of "$folder")
  for token in $(grep -oE '`[^`]+`' <<<"$uses" | tr -d '`'); do
    allowed+=$'\n'$(prefixes_of "$token")
  done
  floors=$((floors + 1))
  while IFS= read -r file; do
    here=$(dirname "$file")
    while IFS=: read -r line text; do
      included=$(sed -E 's/^#include "([^"]+)".*/\1/' <<<"$text")
      # A header beside the file is its own.
      [ -f "$here/$included" ] && [[ "$included" != */* ]] && continue
      ok=0
      while IFS= read -r prefix; do
        [ -z "$prefix" ] && continue
        if [[ "$prefix" == =* ]]; then
          [ "$included" = "${prefix#=}" ] && ok=1
        elif [[ "$included" == "$prefix"* ]]; then
          ok=1
        fi
        [ "$ok" = 1 ] && break
      done <<<"$allowed"
      if [ "$ok" = 0 ]; then
        echo "${file#"$root"/}:$line includes \"$included\": the floor $folder uses$uses"
        failures=$((failures + 1))
      fi
    done < <(grep -nE '^#include "' "$file")
  done < <(find "$root/$folder" -type f \( -name '*.cpp' -o -name '*.h' -o -name '*.c' \) | sort)
done < <(sed -n '/^## The floors/,/^## /p' "$doc" | grep -E '^\| `[^`]+` \|')

# The seams that may include system headers: the backticked paths of the
# guide's paragraph that begins "System headers are included".
seams=$(sed -n '/^System headers are included/,/^$/p' "$doc" | grep -oE '`[^`]+`' | tr -d '`')
if [ -z "$seams" ]; then
  echo "check-layout: $doc names no seams for system headers"
  failures=$((failures + 1))
fi
in_seam() {
  local path=$1 seam
  for seam in $seams; do
    # shellcheck disable=SC2053 # the seam may be a pattern
    if [[ "$seam" == */ && "$path" == "$seam"* ]] || [[ "$path" == $seam ]]; then return 0; fi
  done
  return 1
}
while IFS= read -r file; do
  relative=${file#"$root"/}
  in_seam "$relative" && continue
  while IFS=: read -r line text; do
    echo "$relative:$line includes a system header (${text#\#include }): only the seams do ($(tr '\n' ' ' <<<"$seams"))"
    failures=$((failures + 1))
  done < <(grep -nE "$system_header" "$file")
done < <(find "$root/src" "$root/sim" "$root/tools" "$root/include" -type f \( -name '*.cpp' -o -name '*.h' -o -name '*.c' \) | sort)

if [ "$floors" -lt 10 ]; then
  echo "check-layout: only $floors floors read from $doc's table"
  failures=$((failures + 1))
fi
if [ "$failures" != 0 ]; then
  echo "check-layout: $failures includes break the floors of docs/architecture.md"
  exit 1
fi
echo "check-layout: $floors floors of docs/architecture.md hold, system headers in their seams alone"
