#!/usr/bin/env bash
# show_screen.sh EXE SCRDUMP RELEASE_DIR [TAIL]: runs the DOS program EXE with TAIL in DOSBox on a
# copy of RELEASE_DIR, then prints the text screen it left (25 rows, trailing blanks trimmed, 00h
# cells as blanks) and what 314.159 holds. SCRDUMP is the build's screen dump helper, SCRDUMP.EXE.
set -euo pipefail
[ $# -ge 3 ] || { echo "usage: $0 EXE SCRDUMP RELEASE_DIR [TAIL]" >&2; exit 2; }
here=$(cd "$(dirname "$0")" && pwd)
programs=$(cd "$(dirname "$1")" && pwd)
program=$(basename "$1")
[ -f "$2" ] || { echo "$0: $2 not found" >&2; exit 1; }
helpers=$(cd "$(dirname "$2")" && pwd)
helper=$(basename "$2" .EXE)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
find "$3" -maxdepth 1 -type f ! -name '.*' -exec cp {} "$work"/ \;
printf '@echo off\r\ncls\r\nE:\\%s%s\r\nF:\\%s\r\n' "$program" "${4:+ $4}" "$helper" >"$work/T.BAT"
"$here/run_dosbox.sh" "$work" "E=$programs" "F=$helpers"
rm -f "$work/T.BAT"

# Header: columns, rows, cursor column, cursor row, mode, keys waiting, two 00h; then the cells. The
# blank rows below the last text and the cursor are counted, not printed.
od -An -v -tu1 "$work/SCREEN.DMP" | awk '
    { for (i = 1; i <= NF; i++) b[n++] = $i }
    END {
        columns = b[0]; rows = b[1]; last = b[3] + 1
        for (r = 1; r <= rows; r++) {
            line = ""
            for (c = 0; c < columns; c++) {
                ch = b[8 + 2 * ((r - 1) * columns + c)]
                line = line (ch >= 32 && ch < 127 ? sprintf("%c", ch) : " ")
            }
            sub(/ +$/, "", line)
            text[r] = line
            if (line != "" && r > last) last = r
        }
        for (r = 1; r <= last; r++) print text[r]
        if (last < rows) printf "(rows %d to %d blank; ", last + 1, rows
        else printf "("
        printf "cursor at row %d, column %d)\n", b[3] + 1, b[2] + 1
    }'
rm -f "$work/SCREEN.DMP"
if [ -e "$work/314.159" ]; then
    printf '314.159 holds: '
    od -An -c "$work/314.159" | sed 's/  */ /g'
else
    echo "314.159: not written"
fi
