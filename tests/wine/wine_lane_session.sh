#!/usr/bin/env bash
# The Wine session that the Windows build's test programs share under CTest (the
# wine_session fixture of tests/windows/CMakeLists.txt): a private X server and a
# private Wine prefix in DIR, started and left running for them, then ended:
#   wine_lane_session.sh start DIR
#   wine_lane_session.sh end DIR
# run_in_wine.sh runs each program in it.
set -euo pipefail

usage="usage: wine_lane_session.sh start|end DIR"
action=${1:?$usage}
dir=${2:?$usage}
# shellcheck source=tests/wine/wine_session.sh
source "$(dirname "$0")/wine_session.sh"

end_session() {
    if [ -f "$dir/env" ]; then
        # shellcheck disable=SC1091
        (source "$dir/env" && { wineserver -k 2>/dev/null || true; } && { wineserver -w 2>/dev/null || true; })
    fi
    if [ -f "$dir/xvfb.pid" ]; then kill "$(cat "$dir/xvfb.pid")" 2>/dev/null || true; fi
    rm -rf "$dir"
}

case "$action" in
start)
    end_session  # what an interrupted run left behind
    mkdir -p "$dir"
    dir=$(cd "$dir" && pwd)
    for tool in wine wineboot wineserver Xvfb; do
        command -v "$tool" >/dev/null || fail "$tool is not installed (scripts/install-deps)"
    done
    start_xvfb "$dir"
    echo "$xvfb_pid" >"$dir/xvfb.pid"
    printf 'export DISPLAY=:%s WINEPREFIX=%q WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="\n' \
        "$display" "$dir/prefix" >"$dir/env"
    # shellcheck disable=SC1091
    source "$dir/env"
    boot_wine_prefix "$dir"
    # Kept up between the programs, so that each does not wait for a new one; its
    # output goes nowhere, so CTest does not wait for it either.
    wineserver -p </dev/null >/dev/null 2>&1
    check "Wine session on display :$display, prefix $WINEPREFIX"
    ;;
end)
    end_session
    check "Wine session ended"
    ;;
*)
    fail "$usage"
    ;;
esac
