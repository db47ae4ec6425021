#!/usr/bin/env bash
# Compares the dynamic symbols a shared library defines with its list of exports.
# usage: check_exports.sh <shared library> <expected file name> <export list> [<expected soname>]
# The list holds one "name kind" per line (kind F: function, D: data); '#' starts a comment.
# Every listed name must be exported with its kind, and nothing else may be exported.
set -euo pipefail
lib="$1" expected_name="$2" list="$3" expected_soname="${4:-}"

if [ "$(basename "$lib")" != "$expected_name" ]; then
  echo "library file is $(basename "$lib"), expected $expected_name"
  exit 1
fi

if [ -n "$expected_soname" ]; then
  soname=$(objdump -p "$lib" | awk '$1 == "SONAME" {print $2}')
  if [ "$soname" != "$expected_soname" ]; then
    echo "library soname is '${soname}', expected $expected_soname"
    exit 1
  fi
fi

declare -A want
while read -r name kind _; do
  [ -z "${name:-}" ] && continue
  case "$name" in \#*) continue ;; esac
  want[$name]=$kind
done <"$list"

declare -A have
while read -r _ type name; do
  # AddressSanitizer adds an ODR indicator beside every exported global.
  case "$name" in __odr_asan.*) continue ;; esac
  case "$type" in
    T|W|i) have[$name]=F ;;
    B|D|R|V|G|S) have[$name]=D ;;
    *) have[$name]=$type ;;
  esac
done < <(nm -D --defined-only "$lib")

status=0
for name in "${!want[@]}"; do
  if [ -z "${have[$name]:-}" ]; then
    echo "missing export: $name"
    status=1
  elif [ "${have[$name]}" != "${want[$name]}" ]; then
    echo "export $name is of kind ${have[$name]}, expected ${want[$name]}"
    status=1
  fi
done
for name in "${!have[@]}"; do
  if [ -z "${want[$name]:-}" ]; then
    echo "unexpected export: $name (internal helpers must not be marked MV_API;" \
         "a new exported function or global goes into $list)"
    status=1
  fi
done
[ $status -eq 0 ] && echo "$(basename "$lib"): ${#want[@]} exports as listed"
exit $status
