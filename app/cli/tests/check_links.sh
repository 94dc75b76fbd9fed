#!/bin/sh
# What a program loads at its start (ldd: the libraries it needs and the ones they need):
#   check_links.sh cli PROGRAM     Qt Core, and no Qt Gui, Widgets or other display library
#   check_links.sh window PROGRAM  the window: its display libraries are its own
# and for both: no network library nor TLS library. The SCPI server is on the system's sockets
# and libmosquitto (with libssl and libcrypto) is loaded only when a broker is asked for, so a
# start without them costs the loader nothing of theirs.
set -eu
mode=$1
program=$2
libraries=$(ldd "$program")
printf '%s\n' "$libraries"
status=0
if printf '%s\n' "$libraries" |
    grep -E 'libQt6Network|libmosquitto|libssl\.|libcrypto\.|libgssapi|libkrb5|libproxy'; then
    echo "FAIL: $program links a network or TLS library (above)" >&2
    status=1
fi
case $mode in
    cli)
        if ! printf '%s\n' "$libraries" | grep -q 'libQt6Core\.so'; then
            echo "FAIL: $program does not link Qt Core" >&2
            status=1
        fi
        if printf '%s\n' "$libraries" |
            grep -E 'libQt6(Gui|Widgets|OpenGL|PrintSupport|DBus)|libX11|libxcb|libGL|libwayland'; then
            echo "FAIL: $program links a display library (above)" >&2
            status=1
        fi
        ;;
    window) ;;
    *)
        echo "usage: check_links.sh cli|window PROGRAM" >&2
        exit 2
        ;;
esac
exit $status
