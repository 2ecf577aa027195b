#!/usr/bin/env bash
# make_package_test.sh SOURCE_DIR
# make package refuses a tree that is not its commit, naming each changed and untracked file, before
# it builds anything: a copy of the tree as it stands, committed in a repository of its own, with one
# source edited and one file added.
set -euo pipefail
[ $# -eq 1 ] || { echo "usage: $0 SOURCE_DIR" >&2; exit 2; }
source=$1
fail() { echo "FAILED: $*" >&2; exit 1; }
command -v git >/dev/null || { echo "SKIPPED: git is not installed"; exit 77; }

work=$(mktemp -d /tmp/authen-make-package-XXXXXXXXXX)
trap 'rm -rf "$work"' EXIT
tree="$work/tree"
mkdir "$tree"
# The files git would hold, as they stand now, the uncommitted ones included (and a removed one not);
# the tree may be another user's, as for a test run by an unprivileged user.
git -c safe.directory="$source" -C "$source" ls-files -co --exclude-standard -z | while IFS= read -r -d '' file; do
    if [ -e "$source/$file" ]; then (cd "$source" && cp --parents -P -- "$file" "$tree"); fi
done
git_quiet=(git -C "$tree" -c user.name=test -c user.email=test@example.org -c commit.gpgsign=false)
"${git_quiet[@]}" init -q
"${git_quiet[@]}" add -A
"${git_quiet[@]}" commit -q -m tree

sed -i 's|Path/File access error|Path/File access trouble|' "$tree/platform/shared/fatal_message.cpp"
echo scratch >"$tree/NOTES.TXT"
status=0
make -C "$tree" package BUILD=out >"$work/log" 2>&1 || status=$?
[ "$status" -ne 0 ] || fail "make package built from a changed tree: $(cat "$work/log")"
grep -q "platform/shared/fatal_message.cpp" "$work/log" || fail "the edited source is not named: $(cat "$work/log")"
grep -q "NOTES.TXT" "$work/log" || fail "the untracked file is not named: $(cat "$work/log")"
[ ! -e "$tree/out" ] || fail "make package began a build before it refused"
echo "make package refused the changed tree, naming its files"
