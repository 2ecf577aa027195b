#!/usr/bin/env bash
# install_packages_test.sh SCRIPT
# scripts/install-packages as root over a stand-in apt-get that writes hundreds of lines: a good
# install says one line, naming the packages and what they are for; a failed one shows apt-get's
# output and fails, or with --optional goes on. Stand-ins for id, dpkg-query and apt-get come first
# on PATH, so the machine's packages are neither asked about nor touched.
set -euo pipefail
[ $# -eq 1 ] || { echo "usage: $0 SCRIPT" >&2; exit 2; }
script=$1
fail() { echo "FAILED: $*" >&2; exit 1; }
work=$(mktemp -d /tmp/authen-install-packages-XXXXXXXXXX)
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin"
printf '#!/bin/sh\necho 0\n' >"$work/bin/id"
printf '#!/bin/sh\nexit 1\n' >"$work/bin/dpkg-query"
cat >"$work/bin/apt-get" <<EOF
#!/bin/sh
echo "apt-get \$*" >>"$work/calls"
[ "\$DEBIAN_FRONTEND" = noninteractive ] || echo "asked interactively" >>"$work/calls"
for n in \$(seq 300); do echo "Setting up package \$n ..."; done
echo "E: stand-in failure" >&2
[ ! -e "$work/fail" ]
EOF
chmod +x "$work/bin/"*

# DEBIAN_FRONTEND as a fresh machine has it: unset.
run() { env -u DEBIAN_FRONTEND PATH="$work/bin:$PATH" "$script" "$@" >"$work/out" 2>&1; }

run --for "the tests" one two || fail "a good install failed: $(cat "$work/out")"
[ "$(cat "$work/out")" = "Installing one two (for the tests) with apt-get; its output follows only if it fails" ] ||
    fail "a good install said: $(head -5 "$work/out")"
grep -q "install one two" "$work/calls" || fail "apt-get was not asked for both: $(cat "$work/calls")"
! grep -q "asked interactively" "$work/calls" || fail "apt-get ran with DEBIAN_FRONTEND unset"

touch "$work/fail"
if run --for "the tests" one; then fail "a failed install ended with status 0"; fi
[ "$(grep -c '^Setting up package' "$work/out")" -eq 300 ] && grep -q "E: stand-in failure" "$work/out" ||
    fail "a failed install hid apt-get's output: $(head -3 "$work/out")"
run --optional "the demo's DOS part" one || fail "a failed optional install stopped the run"
grep -q "going on without the demo's DOS part" "$work/out" || fail "no word on what goes missing: $(tail -2 "$work/out")"
echo "install-packages: one line when it works, apt-get's output when it fails"
