#!/usr/bin/env bash
# pellora.exe's desktop shell under Wine, in a private prefix on a private X server:
#   shell_test.sh BUILD_MINGW_DIR
# Wine has no WebView2 runtime, and the real one cannot run under Wine 8. So:
# - started without arguments, the shell finds no runtime and ends with the fatal report
#   that tells the user what is missing and where to get it;
# - with the test's stand-in engine DLL registered for the user the way the runtime
#   registers itself, the shell finds it, makes its data folder under the local
#   application data, gets an environment from it, and ends with the report of a web
#   view that could not be made (the stand-in makes none). That is the whole start-up
#   path up to the engine; the pages themselves are checked by hand on Windows (README).
set -euo pipefail

build_dir=$(cd "${1:?usage: shell_test.sh BUILD_MINGW_DIR}" && pwd)
# shellcheck source=tests/wine/wine_session.sh
source "$(dirname "$0")/wine_session.sh"
# shellcheck source=tests/wine/pellora_msi.sh
source "$(dirname "$0")/pellora_msi.sh"

for tool in wine wineboot wineserver winepath Xvfb; do
    command -v "$tool" >/dev/null || fail "$tool is not installed (scripts/install-deps)"
done
exe="$build_dir/pellora.exe"
stand_in="$build_dir/tests/tools/stand_in_engine/EmbeddedBrowserWebView.dll"
for file in "$exe" "$stand_in"; do
    [ -f "$file" ] || fail "$file is missing; build with PELLORA_TESTS=ON"
done
identifier=$(pellora_identifier "$build_dir")
report="error while running the pellora desktop shell"

start_wine_session

# Runs the shell; its exit status in $status, its standard error (text mode: CR LF
# line ends) in $work/$1.log with plain line ends.
run_shell() {
    status=0
    timeout 120 wine "$exe" >"$work/$1.out" 2>"$work/$1.err" || status=$?
    tr -d '\r' <"$work/$1.err" >"$work/$1.log"
}

run_shell no-runtime
[ "$status" -eq 1 ] || { cat "$work/no-runtime.log" >&2; fail "without a runtime: exit status $status, not 1"; }
grep -qxF "$report: the Microsoft Edge WebView2 Runtime is not installed: get it from https://developer.microsoft.com/microsoft-edge/webview2/ and start Pellora again" \
    "$work/no-runtime.log" || { cat "$work/no-runtime.log" >&2; fail "without a runtime: not the missing-runtime report"; }
check "no runtime: the shell ends with status 1 and the missing-runtime report"

version=120.0.2210.91
runtime="$work/runtime/$version"
mkdir -p "$runtime/EBWebView/x64"
cp "$stand_in" "$runtime/EBWebView/x64/"
client='{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}'
wine reg add "HKCU\\Software\\Microsoft\\EdgeUpdate\\Clients\\$client" /v pv /t REG_SZ /d "$version" /f >/dev/null 2>&1
wine reg add "HKCU\\Software\\Microsoft\\EdgeUpdate\\ClientState\\$client" /v EBWebView /t REG_SZ \
    /d "$(winepath -w "$runtime")" /f >/dev/null 2>&1
PELLORA_STAND_IN_ENGINE=ok run_shell stand-in
[ "$status" -eq 1 ] || { cat "$work/stand-in.log" >&2; fail "stand-in engine: exit status $status, not 1"; }
grep -qF "$report: the web view could not be made: HRESULT 0x80004001" "$work/stand-in.log" ||
    { cat "$work/stand-in.log" >&2; fail "stand-in engine: not the web view report"; }
local_app_data=$(winepath -u "$(wine cmd /c 'echo %LOCALAPPDATA%' 2>/dev/null | tr -d '\r')" 2>/dev/null)
[ -d "$local_app_data/$identifier" ] || fail "no engine data folder $local_app_data/$identifier"
check "stand-in engine registered for the user: found, data folder made, environment created, web view refused"
echo "Windows shell start-up checks passed under Wine"
