#!/usr/bin/env bash
# make_defaults_test.sh TOP: the make targets state their defaults each time, whatever the build folder
# kept from an earlier CMAKE_FLAGS: `make` turns the tests on again after a configure that turned
# them off, and the demo's folder holds the demo release (with the demo's name) again after a run on
# another release, and no demo name while it holds another. Only configures (scratch folders, no build).
set -euo pipefail
[ $# -eq 1 ] || { echo "usage: $0 TOP" >&2; exit 2; }
top=$1
fail() { echo "FAILED: $*" >&2; exit 1; }
work=$(mktemp -d /tmp/authen-make-defaults-XXXXXXXXXX)
trap 'rm -rf "$work"' EXIT
mkdir "$work/other"
cp "$top"/release/* "$work/other/"

# A make of its own: none of an outer make's job server or flags.
run_make() { env -u MAKEFLAGS -u MFLAGS -u MAKELEVEL make -C "$top" --no-print-directory BUILD="$work/b" "$@" \
    >"$work/log" 2>&1 || fail "make $*: $(cat "$work/log")"; }
cached() { sed -n "s/^$2:[A-Z]*=//p" "$1/CMakeCache.txt"; }

run_make configure CMAKE_FLAGS=-DAUTHEN_BUILD_TESTS=OFF
[ "$(cached "$work/b" AUTHEN_BUILD_TESTS)" = OFF ] || fail "CMAKE_FLAGS did not turn the tests off"
run_make configure
[ "$(cached "$work/b" AUTHEN_BUILD_TESTS)" = ON ] || fail "a plain make kept the tests off"

run_make demo-configure
[ "$(cached "$work/b-demo" AUTHEN_RELEASE_DIR)" = "$top/release" ] || fail "the demo's folder: not the demo release"
[ "$(cached "$work/b-demo" AUTHEN_RELEASE_NAME)" = demo ] || fail "the demo's folder: not the demo's name"
[ "$(cached "$work/b-demo" AUTHEN_BUILD_TESTS)" = OFF ] || fail "the demo's folder has the tests"
run_make demo-configure CMAKE_FLAGS=-DAUTHEN_RELEASE_DIR="$work/other"
[ "$(cached "$work/b-demo" AUTHEN_RELEASE_DIR)" = "$work/other" ] || fail "CMAKE_FLAGS named no other release"
[ "$(cached "$work/b-demo" AUTHEN_RELEASE_NAME)" != demo ] || fail "another release kept the demo's name"
run_make demo-configure
[ "$(cached "$work/b-demo" AUTHEN_RELEASE_DIR)" = "$top/release" ] || fail "a plain make demo kept the other release"
echo "make_defaults_test: each target configures its own defaults"
