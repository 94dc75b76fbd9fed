#!/bin/sh
# The recording's user unit passes `systemd-analyze --user verify` as an instance of its
# template, or the check is skipped (exit 77) when systemd-analyze is not installed. The
# programs it starts are looked for below ROOT (default: the build's stand-ins, see below), so
# the unit can be checked before it is installed; its manual page is not looked up.
#
# usage: check_systemd_unit.sh UNIT [ROOT]
#   ROOT: a root the package is installed in (the package test); without it, a stand-in root
#   with an executable in place of each program the unit names.
set -eu
unit=$1
root=${2:-}
if ! command -v systemd-analyze >/dev/null 2>&1; then
    echo "check_systemd_unit: systemd-analyze not installed, skipped"
    exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if [ -z "$root" ]; then
    root=$work/root
    for program in $(sed -n 's/^Exec[A-Za-z]*=[-@:+!]*\(\/[^ ]*\).*/\1/p' "$unit"); do
        mkdir -p "$root$(dirname "$program")"
        printf '#!/bin/sh\n' > "$root$program"
        chmod 755 "$root$program"
    done
fi
name=$(basename "$unit")
instance=$(echo "$name" | sed 's/@\./@check./')
# The unit with its programs' paths below the root; the user manager wants a runtime directory.
sed "s|^\(Exec[A-Za-z]*=[-@:+!]*\)/|\1$root/|" "$unit" > "$work/$instance"
mkdir -p "$work/run"
out=$(XDG_RUNTIME_DIR=$work/run HOME=$work SYSTEMD_LOG_LEVEL=notice \
    systemd-analyze --user --man=no verify "$work/$instance" 2>&1) ||
    { echo "$out" >&2; exit 1; }
if [ -n "$out" ]; then
    echo "check_systemd_unit: $out" >&2
    exit 1
fi
echo "check_systemd_unit: ok"
