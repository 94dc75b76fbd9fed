#!/bin/sh
# The udev rule grants access through the seat's uaccess ACL on the instruments' hidraw nodes
# only, and never through a file mode that opens the node to every account.
set -eu
rule=$1
fail() { echo "check_udev_rule: $*" >&2; exit 1; }
rules=$(grep -v '^[[:space:]]*#' "$rule" | grep -v '^[[:space:]]*$' || true)
[ -n "$rules" ] || fail "no rule in $rule"
echo "$rules" | while IFS= read -r line; do
    case $line in *'TAG+="uaccess"'*) ;; *) fail "rule without uaccess: $line" ;; esac
    case $line in *SUBSYSTEM==\"hidraw\"*) ;; *) fail "rule not limited to hidraw: $line" ;; esac
    case $line in *'ATTRS{idVendor}=="20a0"'*'ATTRS{idProduct}=="4173"'*) ;;
        *) fail "rule not limited to 20a0:4173 in lowercase: $line" ;; esac
done
if grep -v '^[[:space:]]*#' "$rule" | grep -Eq 'MODE|GROUP|OWNER'; then
    fail "the rule sets a mode, group or owner"
fi
case $(basename "$rule") in
    [0-6][0-9]-* | 7[0-2]-*) ;;
    *) fail "$(basename "$rule") does not sort before 73-seat-late.rules" ;;
esac
echo "check_udev_rule: ok"
