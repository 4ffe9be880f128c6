#!/usr/bin/env bash
# A throw-away PostgreSQL 15 cluster for the tests: data and socket in a temporary folder, no TCP,
# trust logins for the one role "postgres". Run as root it runs the server as the postgres user
# (the server refuses to run as root).
#
#   pgcluster.sh start STATE [NAME SQLFILE]...
#                                     initdb and start; STATE (a file) then holds the folder; each
#                                     NAME SQLFILE pair becomes a template database made by the script
#   pgcluster.sh template STATE NAME SQLFILE
#                                     the same for one more template on a running cluster
#   pgcluster.sh psql STATE [ARGS]    psql on the cluster as postgres
#   pgcluster.sh stop STATE           stops the server and removes the folder
#
# Clients connect with host = the folder, user postgres, any password.
set -euo pipefail

PGBIN=/usr/lib/postgresql/15/bin
cmd=${1:?command}
state=${2:?state file}

as_owner() {
    if [ "$(id -u)" -eq 0 ]; then
        runuser -u postgres -- "$@"
    else
        "$@"
    fi
}

folder() {
    [ -s "$state" ] || { echo "pgcluster: no cluster in $state" >&2; exit 1; }
    cat "$state"
}

stop() {
    [ -s "$state" ] || return 0
    local dir
    dir=$(cat "$state")
    if [ -d "$dir/data" ]; then
        as_owner "$PGBIN/pg_ctl" -D "$dir/data" -m immediate -w stop >/dev/null 2>&1 || true
    fi
    rm -rf "$dir"
    rm -f "$state"
}

template() {
    local dir=$1 name=$2 file=$3
    local psql=("$PGBIN/psql" -h "$dir" -U postgres -X -q -v ON_ERROR_STOP=1)
    "${psql[@]}" -d postgres -c "CREATE DATABASE \"$name\""
    "${psql[@]}" -d "$name" -f "$file"
    "${psql[@]}" -d postgres -c "ALTER DATABASE \"$name\" WITH IS_TEMPLATE true ALLOW_CONNECTIONS false"
}

case "$cmd" in
start)
    stop # a cluster left by an interrupted run
    dir=$(mktemp -d /tmp/sxpg.XXXXXX)
    chmod 755 "$dir"
    if [ "$(id -u)" -eq 0 ]; then
        chown postgres: "$dir"
    fi
    echo "$dir" >"$state"
    as_owner "$PGBIN/initdb" -D "$dir/data" -U postgres --auth=trust -E UTF8 --locale=C.UTF-8 \
        >"$dir/initdb.log" 2>&1 || { cat "$dir/initdb.log" >&2; exit 1; }
    as_owner "$PGBIN/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 start \
        -o "-c listen_addresses='' -k $dir -c fsync=off -c max_connections=200" >/dev/null ||
        { cat "$dir/server.log" >&2; exit 1; }
    shift 2
    while [ $# -ge 2 ]; do
        template "$dir" "$1" "$2"
        shift 2
    done
    ;;
template)
    template "$(folder)" "${3:?database name}" "${4:?sql file}"
    ;;
psql)
    dir=$(folder)
    shift 2
    exec "$PGBIN/psql" -h "$dir" -U postgres -X "$@"
    ;;
stop)
    stop
    ;;
*)
    echo "pgcluster: unknown command $cmd" >&2
    exit 2
    ;;
esac
