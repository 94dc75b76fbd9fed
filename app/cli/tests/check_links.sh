#!/bin/sh
# Fails unless the program given links Qt Core and no Qt Gui, Widgets or other display library.
set -eu
libraries=$(ldd "$1")
printf '%s\n' "$libraries"
if ! printf '%s\n' "$libraries" | grep -q 'libQt6Core\.so'; then
    echo "FAIL: $1 does not link Qt Core" >&2
    exit 1
fi
if printf '%s\n' "$libraries" | grep -E 'libQt6(Gui|Widgets|OpenGL|PrintSupport|DBus)|libX11|libxcb|libGL|libwayland'; then
    echo "FAIL: $1 links a display library (above)" >&2
    exit 1
fi
