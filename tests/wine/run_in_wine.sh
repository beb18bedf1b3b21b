#!/usr/bin/env bash
# CTest's emulator for the Windows build's test programs: runs PROGRAM under Wine
# in the session wine_lane_session.sh keeps for them ($PELLORA_WINE_SESSION), and
# ends with the program's status.
#   run_in_wine.sh PROGRAM [ARGUMENTS...]
set -euo pipefail
session=${PELLORA_WINE_SESSION:?"run_in_wine.sh: PELLORA_WINE_SESSION names no session; run the tests through ctest"}
[ -f "$session/env" ] || {
    echo "run_in_wine.sh: no Wine session in $session; ctest starts it (the wine_session fixture)" >&2
    exit 1
}
# shellcheck disable=SC1091
source "$session/env"
# The output goes through a file: Wine's own processes that the program wakes
# inherit its output and outlive it, and CTest would wait for them on a pipe.
log=$(mktemp "$session/output.XXXXXX")
trap 'rm -f "$log"' EXIT
status=0
wine "$@" </dev/null >"$log" 2>&1 || status=$?
cat "$log"
exit "$status"
