#!/usr/bin/env bash
# Installs the build into a temporary prefix and builds user programs outside
# the tree against that copy only: a C99 one with pkg-config (linked shared
# and static) and a C++ one with find_package(MarkerVision). Each runs on the
# shipped frame of the vemo marker (default video frame 0: the marker 450
# units straight ahead) and must print its pose. A C99 client of the
# multi-marker library names that library's module alone to pkg-config, which
# must bring the core library it stands on (shared and static), and must read
# the shipped board.
# usage: test_install.sh <build dir> <folder of the client sources> [<compiler flags>]
set -euo pipefail
build="$1" clients="$2" flags="${3:-}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
prefix="$work/prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null

# The clients see copies of their sources and nothing of the trees.
mkdir -p "$work/c" "$work/cmake"
cp "$clients/client.c" "$clients/multi_client.c" "$work/c/"
cp "$clients/cmake_client/CMakeLists.txt" "$clients/cmake_client/client.cpp" "$work/cmake/"
libdir="$(dirname "$(find "$prefix" -name mv32.pc)")/.."
export PKG_CONFIG_PATH="$libdir/pkgconfig"
unset LD_LIBRARY_PATH MV_VIDEO_SOURCE

cd "$work/c"
# build <source> <program> <pkg-config arguments>...
build() {
  local src="$1" out="$2"
  shift 2
  # shellcheck disable=SC2046,SC2086
  cc -std=c99 -Wall -Wextra -pedantic -Werror $flags "$src" -o "$out" \
    $(pkg-config --cflags --libs "$@")
}
build client.c client_shared mvvideo32 mv32
build client.c client_static --static mvvideo32-static mv32-static
build multi_client.c multi_shared mvmulti32
build multi_client.c multi_static --static mvmulti32-static
cmake -S "$work/cmake" -B "$work/cmake/build" -DCMAKE_PREFIX_PATH="$prefix" \
  -DCMAKE_CXX_FLAGS="$flags" >/dev/null
cmake --build "$work/cmake/build" >/dev/null

status=0
fail() { echo "FAIL: $*"; status=1; }

for static in client_static multi_static; do
  if readelf -d "$static" | grep -q 'NEEDED.*libMV'; then
    fail "$static needs a shared MarkerVision library"
  fi
done
readelf -d client_shared | grep -q 'NEEDED.*libMVvideo32[d]*\.so\.0' ||
  fail "the shared client does not link libMVvideo32.so.0"

# Run from a folder of the user's with the installed data; the shared client
# with the installed library folder as its only library path.
run="$work/run"
mkdir -p "$run"
cp -r "$prefix/share/MarkerVision/Data" "$run/"
export MV_VIDEO_SOURCE="$run/Data/frame_vemo.png"
check_pose() {
  local name="$1" out="$2"
  echo "$name:"
  echo "$out"
  # The translation column: within 2% of (0, 0, 450).
  echo "$out" | awk 'NF == 4 && $1 ~ /^-?[0-9.]+$/ {t[++n]=$4} END {
      if (n != 3) exit 1
      if (t[1] < -9 || t[1] > 9 || t[2] < -9 || t[2] > 9 || t[3] < 441 || t[3] > 459) exit 1
    }' || fail "$name: no pose near (0, 0, 450)"
}
cd "$run"
check_pose client_static "$("$work/c/client_static" 2>&1)"
ldd_out="$(LD_LIBRARY_PATH="$libdir" ldd "$work/c/client_shared")"
if echo "$ldd_out" | grep 'libMV' | grep -qv "$prefix"; then
  echo "$ldd_out"
  fail "client_shared resolves a MarkerVision library outside the prefix"
fi
check_pose client_shared "$(LD_LIBRARY_PATH="$libdir" "$work/c/client_shared" 2>&1)"
check_pose cmake_client "$("$work/cmake/build/client" 2>&1)"

# The shipped board: six markers in slots 0 to 5, corner 0 of each on the
# board, and no estimate without detections.
board_want="markers 6
slot 0 corner -120.0 75.0 0.0
slot 1 corner -30.0 75.0 0.0
slot 2 corner 60.0 75.0 0.0
slot 3 corner -120.0 -15.0 0.0
slot 4 corner -30.0 -15.0 0.0
slot 5 corner 60.0 -15.0 0.0
estimate -1.0"
check_board() {
  local name="$1" out="$2"
  echo "$name:"
  echo "$out"
  [ "$out" = "$board_want" ] || fail "$name: not the shipped board"
}
check_board multi_static "$("$work/c/multi_static" 2>&1)"
check_board multi_shared "$(LD_LIBRARY_PATH="$libdir" "$work/c/multi_shared" 2>&1)"
exit $status
