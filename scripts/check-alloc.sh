#!/usr/bin/env bash
# Every block of the module comes from the one allocator pair in common/,
# which goes through the platform layer. This checks the compiled objects of
# the module's core: outside the platform layer, none may call malloc,
# calloc, realloc, strdup or operator new directly.
set -euo pipefail
archive=${1:-build/native/lib/libtarvex_core.a}
[ -f "$archive" ] || { echo "check-alloc: $archive not built" >&2; exit 1; }
bad=0
while read -r object; do
  case "$object" in platform_*) continue ;; esac
  ar p "$archive" "$object" > /tmp/check-alloc.$$.o
  hits=$(nm -u /tmp/check-alloc.$$.o | awk '{print $2}' |
         grep -E '^(malloc|calloc|realloc|strdup|strndup|_Znwm|_Znam|_Znwj|_Znaj|_ZnwmRKSt9nothrow_t|_ZnamRKSt9nothrow_t)$' || true)
  if [ -n "$hits" ]; then
    echo "check-alloc: $object allocates outside the allocator: $hits" >&2
    bad=1
  fi
done < <(ar t "$archive")
rm -f /tmp/check-alloc.$$.o
[ "$bad" = 0 ] && echo "check-alloc: $(ar t "$archive" | wc -l) objects, no allocation outside the allocator pair"
exit "$bad"
