# Sourced by the Wine tests: their messages, a scratch folder, and a private X
# server with a private Wine prefix, all removed on exit, as are the processes whose
# ids a test adds to session_pids. (The test programs share one session that
# wine_lane_session.sh keeps for them instead.)
# shellcheck source=tests/support/start_xvfb.sh
source "$(dirname "${BASH_SOURCE[0]}")/../support/start_xvfb.sh"

fail() {
    echo "FAIL: $*" >&2
    exit 1
}
check() {
    echo "ok: $*"
}

start_wine_session() {
    work=$(mktemp -d)
    export WINEPREFIX="$work/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
    xvfb_pid=
    session_pids=()
    cleanup() {
        local status=$? pid
        for pid in "${session_pids[@]}"; do
            kill "$pid" 2>/dev/null || true
            wait "$pid" 2>/dev/null || true
        done
        if [ -d "$WINEPREFIX" ]; then
            wineserver -k 2>/dev/null || true
            wineserver -w 2>/dev/null || true
        fi
        if [ -n "$xvfb_pid" ]; then
            kill "$xvfb_pid" 2>/dev/null || true
            wait "$xvfb_pid" 2>/dev/null || true
        fi
        rm -rf "$work"
        exit "$status"
    }
    trap cleanup EXIT

    start_xvfb "$work"
    export DISPLAY=":$display"
    boot_wine_prefix "$work"
}

# boot_wine_prefix DIR: makes the prefix $WINEPREFIX (log in DIR) and waits until it is ready.
boot_wine_prefix() {
    wineboot -i >"$1/wineboot.log" 2>&1 || { cat "$1/wineboot.log" >&2; fail "wineboot -i failed"; }
    wineserver -w
}
