#!/usr/bin/env bash
# Checks that every C/C++ source of the tree (*.c, *.cpp, *.h) is laid out as the root
# .clang-format says. The sources are the files git tracks; outside a git checkout (an
# unpacked archive) every such file under the root except build trees and hidden folders.
# usage: check_format.sh <source root>
# Exit 0 when all files pass, 1 when some do not (they are listed), 77 (skipped) when
# clang-format is not installed.
set -euo pipefail
root="$1"
cd "$root"

if ! command -v clang-format >/dev/null 2>&1; then
  echo "skipped: clang-format is not installed (scripts/deps installs it)"
  exit 77
fi

files=()
if command -v git >/dev/null 2>&1 && [ -z "$(git rev-parse --show-prefix 2>/dev/null || echo none)" ]; then
  echo "files: tracked by git"
  while IFS= read -r -d '' f; do
    # A tracked file deleted in the working tree has nothing to check.
    if [ -f "$f" ]; then files+=("$f"); fi
  done < <(git ls-files -z -- '*.c' '*.cpp' '*.h')
else
  echo "files: found under $root (not the top of a git checkout)"
  while IFS= read -r -d '' f; do files+=("$f"); done < <(
    find . -mindepth 1 -type d \( -name '.*' -o -path ./build \) -prune \
      -o -type d -exec test -e '{}/CMakeCache.txt' ';' -prune \
      -o -type f \( -name '*.c' -o -name '*.cpp' -o -name '*.h' \) -print0 | sort -z)
fi
if [ ${#files[@]} -eq 0 ]; then
  echo "no C/C++ sources found under $root"
  exit 1
fi

echo "$(clang-format --version), ${#files[@]} files"
report=$(printf '%s\0' "${files[@]}" | xargs -0 clang-format --dry-run --Werror 2>&1) && exit 0
bad=$(printf '%s\n' "$report" | sed -n 's/^\(.*\):[0-9]*:[0-9]*: error: .*/\1/p' | sort -u)
if [ -z "$bad" ]; then
  printf '%s\n' "$report"
  exit 1
fi
echo "not laid out as .clang-format says (fix with clang-format -i):"
printf '%s\n' "$bad" | sed 's/^/  /'
echo "first differences:"
printf '%s\n' "$report" | head -n 40 || true
exit 1
