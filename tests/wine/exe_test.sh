#!/usr/bin/env bash
# The built pellora.exe under Wine, in a private prefix on a private X server:
#   exe_test.sh BUILD_MINGW_DIR
# - tests/exe/pellora_exe_test.exe reads the exe's version resource, its manifest as the
#   loader makes an activation context of it (DPI awareness, common controls 6, the
#   supported OS, run level) and its icon, and runs `--version`/`--help` into a pipe and
#   into the console it was started from, with no standard handles of its own;
# - `pellora.exe --version` and `--help` from a shell, without a display: text, status 0;
# - pellora.exe imports no DLL a copy beside it could stand in for (WinHTTP is loaded from
#   the system folder when the first request needs it), and a stand-in winhttp.dll
#   planted beside it is not loaded as it starts.
# What only a real Windows PC can show: that the update prompt is drawn with common
# controls 6 (the manifest is checked here; Wine draws its own message boxes), and that
# the DPI awareness the manifest declares is in effect before the first window.
set -euo pipefail

build_dir=$(cd "${1:?usage: exe_test.sh BUILD_MINGW_DIR}" && pwd)
# shellcheck source=tests/wine/wine_session.sh
source "$(dirname "$0")/wine_session.sh"
# shellcheck source=tests/wine/pellora_msi.sh
source "$(dirname "$0")/pellora_msi.sh"

for tool in wine wineboot wineserver winepath Xvfb x86_64-w64-mingw32-objdump; do
    command -v "$tool" >/dev/null || fail "$tool is not installed (scripts/install-deps)"
done
exe="$build_dir/pellora.exe"
test_program="$build_dir/tests/exe/pellora_exe_test.exe"
planted="$build_dir/tests/tools/planted/winhttp.dll"
for file in "$exe" "$test_program" "$planted"; do
    [ -f "$file" ] || fail "$file is missing; build pellora and pellora_exe_test first"
done
version=$(build_setting "$build_dir" version)
origin=$(build_setting "$build_dir" page_origin)
start_wine_session

if PELLORA_EXE="$(winepath -w "$exe" 2>/dev/null)" PELLORA_VERSION="$version" PELLORA_ORIGIN="$origin" \
    timeout 300 wine "$test_program" --gtest_brief=1 >"$work/exe_test.log" 2>&1; then
    cat "$work/exe_test.log"
    check "pellora_exe_test: version resource, manifest, icon, --version and --help"
else
    cat "$work/exe_test.log" >&2
    fail "pellora_exe_test under Wine"
fi

# As typed in a shell: no display at all, so a window could not even be made.
printf -v expected 'Pellora %s\r\nservice: %s\r\nplatform: windows-x86_64\r\nupdates: by the app itself\r' "$version" "$origin"
set +e
out=$(env -u DISPLAY timeout 60 wine "$exe" --version 2>"$work/version.err")
status=$?
set -e
[ "$status" -eq 0 ] || { cat "$work/version.err" >&2; fail "pellora.exe --version ended with status $status"; }
[ "$out" = "$expected" ] || fail "pellora.exe --version printed '$out'"
check "pellora.exe --version without a display: $(echo "$out" | tr -d '\r' | head -n1), status 0"
set +e
out=$(env -u DISPLAY timeout 60 wine "$exe" --help 2>"$work/help.err")
status=$?
set -e
[ "$status" -eq 0 ] || { cat "$work/help.err" >&2; fail "pellora.exe --help ended with status $status"; }
for switch in --flea-debug --version --help --hotkey-helper; do
    grep -q -e "^  $switch " <<<"$out" || fail "pellora.exe --help does not list $switch: $out"
done
check "pellora.exe --help without a display lists every switch, status 0"

# Windows looks for an imported DLL that is not one of its known DLLs beside the executable
# first, and loads it before main. These are known DLLs, always taken from the system.
known="advapi32.dll gdi32.dll kernel32.dll msvcrt.dll ole32.dll psapi.dll shell32.dll user32.dll ws2_32.dll"
imports=$(x86_64-w64-mingw32-objdump -p "$exe" | sed -n 's/^\tDLL Name: //p' | tr '[:upper:]' '[:lower:]' | sort -u)
[ -n "$imports" ] || fail "no import table read from pellora.exe"
for dll in $imports; do
    [[ " $known " == *" $dll "* ]] || fail "pellora.exe imports $dll, which a copy beside it could stand in for"
done
check "pellora.exe imports only known DLLs: $(tr "\n" " " <<<"$imports")"
mkdir "$work/planted"
cp "$exe" "$work/planted/pellora.exe"
cp "$planted" "$work/planted/winhttp.dll"
# Wine takes a native winhttp.dll where Windows looks for one, beside the executable first.
set +e
out=$(WINEDLLOVERRIDES="$WINEDLLOVERRIDES;winhttp=n,b" env -u DISPLAY timeout 60 wine "$work/planted/pellora.exe" --version 2>"$work/planted.err")
status=$?
set -e
[ "$status" -eq 0 ] || { cat "$work/planted.err" >&2; fail "pellora.exe beside a planted winhttp.dll ended with status $status"; }
[ "$out" = "$expected" ] || fail "pellora.exe beside a planted winhttp.dll printed '$out'"
# The mark is named as the loader named the DLL (WINHTTP.dll, as imported, say).
[ -z "$(find "$work/planted" -iname 'winhttp.dll.loaded')" ] || fail "pellora.exe loaded the winhttp.dll planted beside it"
check "a winhttp.dll planted beside pellora.exe is not loaded; --version runs as usual"
echo "exe test passed"
