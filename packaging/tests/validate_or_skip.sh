#!/bin/sh
# Runs a validator on a file, or skips (exit 77) when the validator isn't installed.
set -eu
tool=$1
shift
if ! command -v "$tool" >/dev/null 2>&1; then
    echo "validate_or_skip: $tool not installed, skipped"
    exit 77
fi
exec "$tool" "$@"
