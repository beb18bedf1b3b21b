#!/usr/bin/env bash
# The Windows helper under Wine, over its pipes, on a private X server:
#   helper_test.sh BUILD_MINGW_DIR NATIVE_BUILD_DIR
# A scan with language data that cannot be loaded answers "ocrUnavailable"; with the
# real eng.traineddata the engine loads, and a scan the shell asks for with no game in
# front answers "noTooltip" without a grab. Then helper_scan.py has it read the Win32 fixture game's tooltips, with
# pointer and keys from XTEST (the native build's xinput_driver), every name of the
# list as the native helper reads it from the X11 fixture game. Under Wine a grab
# sees only Wine's own windows, which is why the fixture game is a Win32 window
# over the whole screen.
set -euo pipefail

usage="usage: helper_test.sh BUILD_MINGW_DIR NATIVE_BUILD_DIR"
build_dir=$(cd "${1:?$usage}" && pwd)
native_dir=$(cd "${2:?$usage}" && pwd)
# shellcheck source=tests/wine/wine_session.sh
source "$(dirname "$0")/wine_session.sh"

exe="$build_dir/pellora.exe"
tessdata=/usr/share/tesseract-ocr/5/tessdata
[ -f "$exe" ] || fail "$exe is missing"
[ -f "$tessdata/eng.traineddata" ] || fail "tesseract-ocr-eng is not installed"
start_wine_session

tessdata_win=$(winepath -w "$tessdata" 2>/dev/null)
missing_win=$(winepath -w "$work" 2>/dev/null)
line() { python3 -c 'import json, sys; print(json.dumps(dict(zip(sys.argv[1::2], sys.argv[2::2]))))' "$@"; }
# The helper ends when its input ends: keep it open until both answers can have come.
{
    line t tessdata dir "$missing_win"
    line t scan
    sleep 4
    line t tessdata dir "$tessdata_win"
    line t scan
    sleep 6
} | timeout 120 wine "$exe" --hotkey-helper >"$work/out" 2>"$work/err" || true
cat "$work/out"

expect() {
    grep -qxF "$1" "$work/out" || { cat "$work/err" >&2; fail "no line $1"; }
    check "$2"
}
expect '{"t":"ready","ocr":true}' "ready, with the engine built in"
expect '{"t":"scanFailed","id":1,"reason":"ocrUnavailable"}' "no language data: ocrUnavailable"
expect '{"t":"scanFailed","id":2,"reason":"noTooltip"}' "engine loaded, no game in front: a page's scan reads nothing"

python3 "$(dirname "$0")/helper_scan.py" "$build_dir" "$native_dir" \
    "$tessdata" "$(dirname "$0")/../data/item_names.txt"
echo "helper test passed"
