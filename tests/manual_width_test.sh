#!/usr/bin/env bash
# manual_width_test.sh PAGE...: each manual page as `man` shows it on a terminal 80 columns wide
# (MANWIDTH=80, in a UTF-8 locale where there is one, as a Debian terminal has): no line over 80
# characters, and no warning from groff (a table wider than the line gives one). Exit status 77
# (skipped) where man is not installed.
set -uo pipefail
[ $# -ge 1 ] || { echo "usage: $0 PAGE..." >&2; exit 2; }
command -v man >/dev/null || { echo "SKIPPED: man is not installed (apt-get install man-db)"; exit 77; }
locale=C
locale -a 2>/dev/null | grep -qix 'C.utf-\?8' && locale=C.UTF-8
status=0
for page in "$@"; do
    shown=$(MANWIDTH=80 LC_ALL=$locale man --warnings -l "$page" 2>"${TMPDIR:-/tmp}/manual_width.$$")
    warnings=$(cat "${TMPDIR:-/tmp}/manual_width.$$")
    rm -f "${TMPDIR:-/tmp}/manual_width.$$"
    if [ -n "$warnings" ]; then
        echo "FAILED: $page: groff warns: $warnings"
        status=1
    fi
    number=0
    while IFS= read -r line; do
        number=$((number + 1))
        if [ ${#line} -gt 80 ]; then
            echo "FAILED: $page: line $number is ${#line} characters wide: $line"
            status=1
        fi
    done <<<"$shown"
    [ "$number" -gt 20 ] || { echo "FAILED: $page: man showed $number lines"; status=1; }
done
[ $status -ne 0 ] || echo "every page within 80 columns: $*"
exit $status
