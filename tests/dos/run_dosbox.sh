#!/usr/bin/env bash
# run_dosbox.sh [--unprivileged] DIR [LETTER=FOLDER | LETTER:cdrom=FOLDER]...
# Runs DIR/T.BAT in DOSBox, headless, with DIR mounted as drive C: (the current directory) and each
# further FOLDER as drive LETTER:, a CD-ROM drive (which MSCDEX answers for) where ":cdrom" follows
# the letter, under a time limit of 60 s. Exit code: 0 when DOSBox ended in time,
# 124 when the limit stopped it, anything else when DOSBox could not run.
# --unprivileged: as root, DOSBox runs as nobody (DOSBox as root writes over read-only files); the
# caller makes the mounted folders accessible. As any other user DOSBox already runs as that user.
set -euo pipefail

as=()
if [ "${1:-}" = --unprivileged ]; then
    shift
    if [ "$(id -u)" = 0 ]; then
        as=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
    fi
fi
[ $# -ge 1 ] || { echo "usage: $0 [--unprivileged] DIR [LETTER=FOLDER | LETTER:cdrom=FOLDER]..." >&2; exit 2; }
dir=$(cd "$1" && pwd)
shift

home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
chmod 755 "$home"
mkdir -m 777 "$home/home"
cat >"$home/dosbox.conf" <<'CONF'
[sdl]
output=surface
[cpu]
core=normal
cycles=max
[mixer]
nosound=true
[speaker]
pcspeaker=false
[midi]
mpu401=none
CONF

mounts=()
for drive in "$@"; do
    drive_name=${drive%%=*}
    type=()
    [ "${drive_name#*:}" = cdrom ] && type=(-t cdrom)
    mounts+=(-c "mount ${drive_name%%:*} $(cd "${drive#*=}" && pwd) ${type[*]}")
done

# Without "call" the batch file never returns to the "exit" after it.
status=0
HOME="$home/home" SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
    timeout 60 "${as[@]}" dosbox -conf "$home/dosbox.conf" -c "mount c $dir" "${mounts[@]}" -c "c:" \
    -c "call T.BAT" -c "exit" >"$home/log" 2>&1 || status=$?
if [ "$status" != 0 ]; then
    echo "run_dosbox.sh: dosbox ended with status $status" >&2
    tail -n 20 "$home/log" >&2
fi
exit "$status"
