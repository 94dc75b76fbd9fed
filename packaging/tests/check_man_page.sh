#!/bin/sh
# A manual page formats without any warning from man and groff (the check lintian makes), or the
# check is skipped (exit 77) when man isn't installed.
set -eu
page=$1
if ! command -v man >/dev/null 2>&1; then
    echo "check_man_page: man not installed, skipped"
    exit 77
fi
warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null)
if [ -n "$warnings" ]; then
    echo "check_man_page: $page:" >&2
    echo "$warnings" >&2
    exit 1
fi
echo "check_man_page: ok"
