#!/bin/sh
# The newest release the metainfo lists (the first <release>, as AppStream orders them) is the
# project's version, the one software centres show beside the package's.
set -eu
metainfo=$1
version=$2
newest=$(sed -n 's/.*<release version="\([^"]*\)".*/\1/p' "$metainfo" | head -n 1)
if [ "$newest" != "$version" ]; then
    echo "check_metainfo_release: the newest release in $metainfo is '$newest', not $version" >&2
    exit 1
fi
echo "check_metainfo_release: ok ($version)"
