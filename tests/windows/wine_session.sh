#!/bin/sh
# Starts and stops the Wine session that the Windows test programs share: a private prefix, made on
# first use, and one wineserver kept up between programs so that each start is cheap.
# Usage: wine_session.sh start|stop <wine> <wineserver>, with WINEPREFIX naming the prefix.
set -eu

action=$1
wine=$2
wineserver=$3

case $action in
start)
    mkdir -p "$WINEPREFIX"
    # The server detaches; it must hold none of the caller's streams, or ctest waits for it. When a
    # server of this prefix is still up from an interrupted run, it is used as it is.
    "$wineserver" -p </dev/null >/dev/null 2>&1 || true
    # The first program of a session starts Wine's own services, which live as long as the server
    # and keep that program's streams open: were it a test, ctest would wait for its output to end
    # until the session stops. wineboot starts them here instead, with its streams in a log, and
    # makes the prefix on first use.
    log=$WINEPREFIX/wineboot.log
    if ! "$wine" wineboot </dev/null >"$log" 2>&1; then
        cat "$log" >&2
        echo "wine_session.sh: starting Wine in the prefix $WINEPREFIX failed" >&2
        exit 1
    fi
    ;;
stop)
    "$wineserver" -k 2>/dev/null || true
    "$wineserver" -w
    ;;
*)
    echo "usage: wine_session.sh start|stop <wine> <wineserver>" >&2
    exit 2
    ;;
esac
