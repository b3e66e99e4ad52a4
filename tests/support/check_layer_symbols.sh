#!/usr/bin/env bash
# The layers held at the link: no library of the program uses a symbol that only a library above
# it defines (static archives tolerate such a use as long as the program links both).
#   check_layer_symbols.sh <build>/layer_libraries.txt
# Each line of the list: a library, then every library it may use. Prints each wrong use and exits 1.
set -euo pipefail
list="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# every global symbol defined in one of the libraries: "symbol library"
while read -r library _; do
  nm -P --defined-only "$library" | awk -v lib="$library" 'NF >= 2 && $2 ~ /^[TDBRVWu]$/ { print $1, lib }'
done <"$list" | sort -u >"$work/defined"

found=0
while read -r library allowed; do
  nm -P --undefined-only "$library" | awk 'NF >= 2 && $2 == "U" { print $1 }' | sort -u >"$work/used"
  awk -v lib="$library" -v allowed="$allowed" '
    BEGIN { n = split(allowed, a, " "); ok[lib] = 1; for (i = 1; i <= n; i++) ok[a[i]] = 1 }
    FNR == NR { used[$1] = 1; next }
    ($1 in used) { if ($2 in ok) fine[$1] = 1; else where[$1] = where[$1] " " $2 }
    END { for (s in where) if (!(s in fine)) print s " (defined in" where[s] ")" }' \
    "$work/used" "$work/defined" >"$work/wrong"
  if [ -s "$work/wrong" ]; then
    found=1
    echo "$(basename "$library") uses what only a library above it defines:"
    c++filt <"$work/wrong" | sed 's/^/  /'
  fi
done <"$list"
[ $found -eq 0 ] && echo "every library uses only itself and the libraries below it"
exit $found
