#!/usr/bin/env bash
# debian_package_test.sh BUILD_DIR SOURCE_DIR VERSION MAINTAINER RELEASE
# Makes the Debian package of BUILD_DIR with cpack into a folder of its own, checks its control fields
# and contents, installs it into a scratch root with a dpkg database of its own, runs what it
# installed, removes it again, and runs lintian on it where lintian is installed. What the machine's
# own dpkg knows of authen stays as it was; other packages' dpkg activity meanwhile is not this test's.
# Exit status 77 (skipped) where dpkg cannot be run.
set -euo pipefail
# VERSION: the project's; RELEASE: the name of the release the sums come from, which the package's
# version, its file name, its description, its changelog and authen --version carry.
[ $# -eq 5 ] || { echo "usage: $0 BUILD_DIR SOURCE_DIR VERSION MAINTAINER RELEASE" >&2; exit 2; }
build=$1
source=$2
version=$3
maintainer=$4
release=$5
deb_version="${version}+${release}-1"
skip() { echo "SKIPPED: $*"; exit 77; }
fail() { echo "FAILED: $*" >&2; exit 1; }
for tool in dpkg dpkg-deb cpack gzip; do
    command -v "$tool" >/dev/null || skip "$tool is not installed (make test installs it)"
done

work=$(mktemp -d /tmp/authen-debian-package-XXXXXXXXXX)
trap 'rm -rf "$work"' EXIT
# The machine's record of authen alone: its package state, and its lines in the dpkg log.
machine_authen() {
    dpkg-query -W authen 2>&1 || true
    grep -E '[[:space:]]authen(:[[:alnum:]]+)?[[:space:]]' /var/log/dpkg.log 2>/dev/null || true
}
machine_before=$(machine_authen)

cpack --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log" >&2; fail "cpack did not make the package"; }
arch=$(dpkg --print-architecture)
deb="$work/out/authen_${deb_version}_${arch}.deb"
[ -f "$deb" ] || fail "no $(basename "$deb") in $(ls "$work/out")"

# Control fields: Depends from dpkg-shlibdeps, the fields Debian packages have, the release named.
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = authen ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$deb_version" ] || fail "Version: $(field Version)"
[ "$(field Section)" = utils ] || fail "Section: $(field Section)"
[ "$(field Priority)" = optional ] || fail "Priority: $(field Priority)"
[ "$(field Maintainer)" = "$maintainer" ] || fail "Maintainer: $(field Maintainer)"
[[ "$(field Depends)" =~ ^libc6\ \(\>=\ [0-9.]+\)$ ]] || fail "Depends: $(field Depends)"
description=$(field Description)
[[ "$(tr -s ' \n' '  ' <<<"$description")" == *" $release"[\ .\)]* ]] || fail "the description does not name $release: $description"
# No folder of the build machine in any field.
control=$(dpkg-deb -f "$deb")
for place in "$build" "$source" "$(cd "$build" && pwd -P)" "$(cd "$source" && pwd -P)"; do
    [[ "$control" != *"$place"* ]] || fail "the control fields name $place: $control"
done

# Exactly these files (folders aside), each with its mode.
expected="-rwxr-xr-x ./usr/bin/authen
-rwxr-xr-x ./usr/bin/wordsum
-rw-r--r-- ./usr/share/authen/dos/AUTHEN.EXE
-rw-r--r-- ./usr/share/authen/dos/AUTHEN.SUM
-rw-r--r-- ./usr/share/authen/dos/VERDICT.EXE
-rw-r--r-- ./usr/share/authen/dos/WORDSUM.EXE
-rw-r--r-- ./usr/share/doc/authen/README
-rw-r--r-- ./usr/share/doc/authen/changelog.Debian.gz
-rw-r--r-- ./usr/share/doc/authen/changelog.gz
-rw-r--r-- ./usr/share/doc/authen/copyright
-rw-r--r-- ./usr/share/doc/authen/decisions.md
-rw-r--r-- ./usr/share/lintian/overrides/authen
-rw-r--r-- ./usr/share/man/man1/authen.1.gz
-rw-r--r-- ./usr/share/man/man1/wordsum.1.gz"
contents=$(dpkg-deb -c "$deb")
files=$(awk '$1 !~ /^d/ { print $1, $6 }' <<<"$contents")
[ "$files" = "$expected" ] || fail "the package holds
$files
not
$expected"
owners=$(awk '{ print $2 }' <<<"$contents" | sort -u)
[ "$owners" = root/root ] || fail "owners other than root: $owners"

root="$work/root"
admin="$root/var/lib/dpkg"
mkdir -p "$admin/info" "$admin/updates" "$admin/triggers"
touch "$admin/status" "$admin/available"
# libc6 is the machine's, not in the scratch database; as another user, dpkg must be told. The
# machine's own dpkg settings may leave out manual pages and documentation (slim images do): every
# path is taken again. The log goes with the scratch root, not to the machine's.
as_user=()
[ "$(id -u)" -eq 0 ] || as_user=(--force-not-root)
dpkg_scratch() {
    PATH="$PATH:/usr/sbin:/sbin" dpkg --root="$root" --admindir="$admin" --log="$work/dpkg.log" \
        --path-include='*' --force-depends "${as_user[@]}" "$@"
}
dpkg_scratch -i "$deb" >"$work/install.log" 2>&1 || { cat "$work/install.log" >&2; fail "dpkg -i"; }
installed=$(dpkg-query --admindir="$admin" -W -f '${Status} ${Version}' authen 2>&1) || true
[ "$installed" = "install ok installed ${deb_version}" ] || fail "the scratch database holds: $installed"

# gzip -9n: best compression (XFL 2), no name (FLG bit 3) and no time (MTIME 0) in the header.
for page in "$root"/usr/share/man/man1/authen.1.gz "$root"/usr/share/man/man1/wordsum.1.gz \
            "$root"/usr/share/doc/authen/changelog.Debian.gz "$root"/usr/share/doc/authen/changelog.gz; do
    header=$(od -An -tx1 -N10 "$page" | tr -d ' \n')
    [ "${header:6:10}" = 0000000000 ] && [ "${header:16:2}" = 02 ] ||
        fail "$(basename "$page") is not gzip -9n: header $header"
done
cmp -s <(gzip -dc "$root/usr/share/man/man1/authen.1.gz") "$source/man/authen.1" || fail "authen.1.gz is not man/authen.1"
cmp -s <(gzip -dc "$root/usr/share/doc/authen/changelog.gz") "$source/NEWS.md" || fail "changelog.gz is not NEWS.md"

# The Debian changelog as dpkg reads it, dated by NEWS.md's newest entry.
news_date=$(sed -n 's/^## [0-9.]* (\([0-9-]*\))$/\1/p' "$source/NEWS.md" | head -1)
gzip -dc "$root/usr/share/doc/authen/changelog.Debian.gz" >"$work/changelog.Debian"
if command -v dpkg-parsechangelog >/dev/null; then
    parsed=$(dpkg-parsechangelog -l "$work/changelog.Debian")
    grep -qx "Version: $deb_version" <<<"$parsed" || fail "changelog.Debian: $parsed"
    [ "$(dpkg-parsechangelog -l "$work/changelog.Debian" -S Timestamp)" = "$(date -u -d "$news_date" +%s)" ] ||
        fail "changelog.Debian is not dated $news_date"
fi
grep -q "^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/$" \
    "$root/usr/share/doc/authen/copyright" || fail "copyright is not in the machine-readable form"

# What it installed runs.
"$root/usr/bin/authen" --version >"$work/version" || fail "authen --version"
[ "$(head -1 "$work/version")" = "authen (AUTHEN) $version" ] || fail "authen --version: $(cat "$work/version")"
[ "$(sed -n 2p "$work/version")" = "Release $release, whose sums are built in (run order):" ] ||
    fail "authen --version does not name the release $release: $(cat "$work/version")"
cmp -s <(sed -n 3,7p "$work/version") <(tr -d '\r' <"$root/usr/share/authen/dos/AUTHEN.SUM" | grep -v '^#') ||
    fail "authen --version does not list the sums of AUTHEN.SUM: $(cat "$work/version")"
"$root/usr/bin/wordsum" --tables "$root/usr/share/authen/dos/AUTHEN.EXE" >"$work/tables" || fail "wordsum --tables"
[ "$(head -1 "$root/usr/share/authen/dos/AUTHEN.SUM")" = $'# AUTHEN release '"$release"$'\r' ] ||
    fail "AUTHEN.SUM does not start with the release's name: $(head -1 "$root/usr/share/authen/dos/AUTHEN.SUM")"
cmp -s "$work/tables" <(tr -d '\r' <"$root/usr/share/authen/dos/AUTHEN.SUM" | grep -v '^#') ||
    fail "the tables of the installed AUTHEN.EXE are not its AUTHEN.SUM: $(cat "$work/tables")"
if command -v man >/dev/null; then
    MANPAGER=cat MANWIDTH=80 man -l "$root/usr/share/man/man1/authen.1.gz" >"$work/page" 2>"$work/man.log" ||
        { cat "$work/man.log" >&2; fail "man -l authen.1.gz"; }
    grep -q "verify the support files of Tavrel" "$work/page" || fail "man -l shows: $(head -5 "$work/page")"
fi

dpkg_scratch --purge authen >"$work/purge.log" 2>&1 || { cat "$work/purge.log" >&2; fail "dpkg --purge"; }
left=$(cd "$root" && find . -path ./var/lib/dpkg -prune -o ! -type d -print)
[ -z "$left" ] || fail "left after the removal: $left"
dpkg-query --admindir="$admin" -W authen >/dev/null 2>&1 && fail "the scratch database still knows authen after the purge"
[ "$(machine_authen)" = "$machine_before" ] || fail "the machine's dpkg record of authen changed:
$(machine_authen)
was
$machine_before"

if command -v lintian >/dev/null; then
    # Every tag, the overridden ones with their reasons; then the verdict, which counts the tags
    # that are shown, so without the overridden ones: info and pedantic tags may stay, an error or
    # a warning fails.
    lintian --display-info --pedantic --show-overrides "$deb" 2>&1 || true
    lintian --display-info --pedantic --fail-on error,warning "$deb" >/dev/null 2>&1 || fail "lintian: errors or warnings"
else
    echo "lintian is not installed: not run (make test installs it)"
fi
echo "authen_${deb_version}_${arch}.deb: built, installed into a scratch root, run, removed"
