#!/usr/bin/env bash
# second_release_test.sh SOURCE_DIR GENERATOR CXX_COMPILER MAINTAINER
# A build for a second release, from a folder whose path names this machine's folders: its name
# (the folder's last component) is in authen --version, AUTHEN.SUM, the Debian package (checked,
# installed and linted by debian_package_test.sh) and AUTHEN.ZIP's LSM and README.TXT, and the
# folder's path is in no file that the packages or an install hold. A name that cannot be a
# version's part stops the configure, asking for -DAUTHEN_RELEASE_NAME.
set -euo pipefail
[ $# -eq 4 ] || { echo "usage: $0 SOURCE_DIR GENERATOR CXX_COMPILER MAINTAINER" >&2; exit 2; }
source=$1
generator=$2
cxx=$3
maintainer=$4
fail() { echo "FAILED: $*" >&2; exit 1; }
for tool in cpack dpkg-deb unzip git; do
    command -v "$tool" >/dev/null || { echo "SKIPPED: $tool is not installed"; exit 77; }
done

work=$(mktemp -d /tmp/authen-second-release-XXXXXXXXXX)
trap 'rm -rf "$work"' EXIT
place="$work/machine-folder-7Q3"
release="$place/tavrel-1.1"
name=tavrel-1.1
mkdir -p "$release"
cp "$source"/release/* "$release"/
printf 'X' | dd of="$release/CORE.pal" bs=1 seek=10 conv=notrunc status=none

configure() {
    cmake -S "$source" -B "$1" -G "$generator" "-DCMAKE_CXX_COMPILER=$cxx" -DCMAKE_BUILD_TYPE=Release \
        -DAUTHEN_BUILD_TESTS=OFF "${@:2}"
}
configure "$work/build" "-DAUTHEN_RELEASE_DIR=$release" -DAUTHEN_PACKAGE_SITE=https://example.org/authen/ \
    >"$work/configure.log" 2>&1 || { cat "$work/configure.log" >&2; fail "configure"; }
build="$work/build"
cmake --build "$build" --parallel 4 >"$work/build.log" 2>&1 || { cat "$work/build.log" >&2; fail "build"; }
[ -f "$build/dos/AUTHEN.EXE" ] || { echo "SKIPPED: no DOS programs in this build"; exit 77; }
cmake --build "$build" --target authen_freedos_package >"$work/zip.log" 2>&1 ||
    { cat "$work/zip.log" >&2; fail "AUTHEN.ZIP"; }

# The programs.
"$build/authen" --version >"$work/version"
[ "$(sed -n 2p "$work/version")" = "Release $name, whose sums are built in (run order):" ] ||
    fail "authen --version: $(cat "$work/version")"
cmp -s <(sed -n 3,7p "$work/version") <(cd "$release" && "$build/wordsum" PELLIX.EXE STOCK.pal CORE.pal TOUR1.BAS TOUR2.BAS) ||
    fail "authen --version does not list the release's sums: $(cat "$work/version")"
[ "$(head -1 "$build/dos/AUTHEN.SUM")" = $'# AUTHEN release '"$name"$'\r' ] ||
    fail "AUTHEN.SUM: $(head -1 "$build/dos/AUTHEN.SUM")"

# The Debian package, by the test of the demo build's package.
"$(dirname "$0")/debian_package_test.sh" "$build" "$source" 1.0.0 "$maintainer" "$name" >"$work/deb.log" 2>&1 ||
    { cat "$work/deb.log" >&2; fail "the Debian package"; }

# AUTHEN.ZIP: the LSM's version (marked where the tree is not its commit), its site, README.TXT.
unzip -q "$build/AUTHEN.ZIP" -d "$work/zip"
dirty=""
[ -z "$(git -C "$source" status --porcelain)" ] || dirty="+dirty"
lsm=$(tr -d '\r' <"$work/zip/APPINFO/AUTHEN.LSM")
grep -qx "Version:        1.0.0+$name$dirty" <<<"$lsm" || fail "the LSM's version: $lsm"
grep -qx "Primary-site:   https://example.org/authen/" <<<"$lsm" || fail "the LSM's site: $lsm"
grep -q "^Summary: .*release $name\$" <<<"$lsm" || fail "the LSM's summary: $lsm"
grep -q "release $name of Tavrel" "$work/zip/DOC/AUTHEN/README.TXT" || fail "README.TXT does not name $name"

# No path of this machine in any file the packages or an install hold.
mkdir "$work/deb"
cpack --config "$build/CPackConfig.cmake" -B "$work/deb-out" >/dev/null 2>&1
deb=$(ls "$work"/deb-out/*.deb)
[ "$(basename "$deb")" = "authen_1.0.0+${name}-1_$(dpkg --print-architecture).deb" ] || fail "the package's name: $deb"
dpkg-deb -R "$deb" "$work/deb"
(cd "$work/zip/SOURCE/AUTHEN" && unzip -q SOURCES.ZIP -d "$work/sources")
cmake --install "$build" --prefix "$work/installed" >/dev/null
for folder in "$work/deb" "$work/zip" "$work/sources" "$work/installed"; do
    found=$(grep -r -l -a -F -e "$place" -e "$build" "$folder" || true)
    [ -z "$found" ] || fail "the build machine's folders are named in: $found"
done

# A name dpkg could not take stops the configure, asking for the option.
mkdir -p "$work/two words"
cp "$source"/release/* "$work/two words"/
for flags in "-DAUTHEN_RELEASE_DIR=$work/two words" "-DAUTHEN_RELEASE_NAME=a/b" \
             "-DAUTHEN_RELEASE_NAME=seventeen-chars-x" "-DAUTHEN_RELEASE_NAME=-lead"; do
    if configure "$work/bad" "$flags" >"$work/bad.log" 2>&1; then
        fail "configure accepted $flags"
    fi
    grep -q "AUTHEN_RELEASE_NAME" "$work/bad.log" || fail "configure with $flags: $(cat "$work/bad.log")"
    rm -rf "$work/bad"
done
echo "release $name: named by the programs and both packages, its folder by none"
