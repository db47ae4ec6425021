#!/usr/bin/env bash
# Compares the libraries a program contains with those of its definition.
# usage: check_contents.sh <program> <its libraries, comma-separated> <name>=<static library>...
# Every library named after the program is either in its definition, and then
# the program must contain some of it, or not, and then nothing of it. A
# library's own symbols are the functions and data that its static library
# defines as strong globals and no other of the named libraries does (the frame
# source layer that both capture back ends carry belongs to neither); a
# statically linked program defines one of them exactly when it took in the
# part of the library that holds it.
set -euo pipefail
program="$1" contents="$2"
IFS=, read -ra defined <<<"$contents"
shift 2

strong_globals() {
  nm --defined-only "$1" | awk 'NF == 3 && $2 ~ /^[TDBR]$/ {print $3}' | sort -u
}

declare -A owner # symbol -> the one library that defines it, "-" when several do
names=()
for arg in "$@"; do
  name=${arg%%=*} archive=${arg#*=}
  names+=("$name")
  while read -r sym; do
    if [ -n "${owner[$sym]:-}" ]; then owner[$sym]=-; else owner[$sym]=$name; fi
  done < <(strong_globals "$archive" 2>/dev/null)
done

declare -A own found
for sym in "${!owner[@]}"; do
  lib=${owner[$sym]}
  [ "$lib" = - ] || own[$lib]=1
done
while read -r sym; do
  lib=${owner[$sym]:-}
  [ -n "$lib" ] && [ "$lib" != - ] && found[$lib]+=" $sym"
done < <(strong_globals "$program")

status=0
prog=$(basename "$program")
left_out=()
for name in "${names[@]}"; do
  if [ -z "${own[$name]:-}" ]; then
    echo "$name: no symbols of its own found in its static library"
    status=1
    continue
  fi
  want=0
  for d in "${defined[@]}"; do [ "$d" = "$name" ] && want=1; done
  [ $want -eq 0 ] && left_out+=("$name")
  if [ $want -eq 1 ] && [ -z "${found[$name]:-}" ]; then
    echo "$prog contains nothing of $name, which its definition includes"
    status=1
  elif [ $want -eq 0 ] && [ -n "${found[$name]:-}" ]; then
    read -ra syms <<<"${found[$name]}"
    # Eight of them, C names first: they say most at a glance.
    first=$(printf '%s\n' "${syms[@]}" | sort | awk '/^_Z/ {cxx[n++] = $0; next} {c[m++] = $0}
      END {for (i = 0; i < n; i++) c[m++] = cxx[i]; for (i = 0; i < m && i < 8; i++) printf " %s", c[i]}')
    echo "$prog contains $name, which its definition leaves out: ${#syms[@]} of its" \
         "symbols, such as${first}"
    status=1
  fi
done
[ $status -eq 0 ] && echo "$prog: contains ${defined[*]}, nothing of ${left_out[*]:-any other}"
exit $status
