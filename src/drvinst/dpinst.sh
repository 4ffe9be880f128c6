#!/bin/sh
# The meters' driver package installer, installed as dpinst and dpinstx64 beside drvinst. A USB serial
# meter needs no driver of its own on Linux, only access to its tty: the package is a udev rule that
# gives the logged-in user those ports. With DESTDIR the rule is put under it and nothing else is done;
# without, the rule goes into the running system, which needs root.
set -eu

rule_name=70-sxutil-meters.rules
destdir=${DESTDIR:-}

if [ -z "$destdir" ] && [ "$(id -u)" -ne 0 ]; then
    case $0 in
    /*) self=$0 ;;
    *) self=$(pwd)/$0 ;;
    esac
    if command -v pkexec >/dev/null 2>&1; then
        exec pkexec "$self"
    fi
    echo "The driver package must be installed as root." >&2
    exit 1
fi

rules_dir=$destdir/etc/udev/rules.d
umask 022
mkdir -p "$rules_dir"

new=$(mktemp "$rules_dir/.$rule_name.XXXXXX")
trap 'rm -f "$new"' EXIT
cat >"$new" <<'RULE'
# SXutil: the logged-in user may use USB serial ports (peak-flow meters).
SUBSYSTEM=="tty", SUBSYSTEMS=="usb", TAG+="uaccess"
RULE
chmod 0644 "$new"
mv -f "$new" "$rules_dir/$rule_name"
trap - EXIT

if [ -z "$destdir" ] && command -v udevadm >/dev/null 2>&1; then
    udevadm control --reload-rules
    udevadm trigger --subsystem-match=tty --action=change
fi
