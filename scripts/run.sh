#!/usr/bin/env bash
# Installs what is missing, builds, and starts SXutil with the arguments given. When SXutil's
# records-server address is on this computer, the records server serixserver is started there first
# (its first start asks for a local account) and stopped when SXutil ends; a server already answering
# there is used as it is.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
BUILD_DIR=${BUILD_DIR:-build}
server=$BUILD_DIR/src/app/serixserver

status=0
options=$("$server" local-setup) || status=$?
case $status in
0) ;;
3 | 4) exec "$BUILD_DIR/src/app/SXutil" "$@" ;;
*)
    echo "run.sh: the local records server could not be set up." >&2
    exit "$status"
    ;;
esac

data=${XDG_DATA_HOME:-$HOME/.local/share}/SERIX/serixserver
mkdir -p "$data"
(umask 077 && touch "$data/serixserver.log")
work=$(mktemp -d)
server_pid=
stop_server() {
    if [ -n "$server_pid" ]; then
        kill "$server_pid" 2>/dev/null || true
        wait "$server_pid" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap stop_server EXIT
trap 'exit 130' INT TERM

# shellcheck disable=SC2086 # the options are words of their own
"$server" serve $options --ready-file "$work/ready" >>"$data/serixserver.log" 2>&1 &
server_pid=$!
for _ in $(seq 150); do
    [ -s "$work/ready" ] && break
    if ! kill -0 "$server_pid" 2>/dev/null; then
        echo "run.sh: serixserver did not start; see $data/serixserver.log" >&2
        exit 1
    fi
    sleep 0.1
done
if [ ! -s "$work/ready" ]; then
    echo "run.sh: serixserver did not get ready within 15 seconds; see $data/serixserver.log" >&2
    exit 1
fi

"$BUILD_DIR/src/app/SXutil" "$@"
