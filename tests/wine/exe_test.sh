#!/usr/bin/env bash
# The built pellora.exe under Wine, in a private prefix on a private X server:
#   exe_test.sh BUILD_MINGW_DIR
# - tests/exe/pellora_exe_test.exe reads the exe's version resource, its manifest as the
#   loader makes an activation context of it (DPI awareness, common controls 6, the
#   supported OS, run level) and its icon, and runs `--version`/`--help` into a pipe and
#   into the console it was started from, with no standard handles of its own;
# - `pellora.exe --version` and `--help` from a shell, without a display: text, status 0.
# What only a real Windows PC can show: that the update prompt is drawn with common
# controls 6 (the manifest is checked here; Wine draws its own message boxes), and that
# the DPI awareness the manifest declares is in effect before the first window.
set -euo pipefail

build_dir=$(cd "${1:?usage: exe_test.sh BUILD_MINGW_DIR}" && pwd)
# shellcheck source=tests/wine/wine_session.sh
source "$(dirname "$0")/wine_session.sh"
# shellcheck source=tests/wine/pellora_msi.sh
source "$(dirname "$0")/pellora_msi.sh"

for tool in wine wineboot wineserver winepath Xvfb; do
    command -v "$tool" >/dev/null || fail "$tool is not installed (scripts/install-deps)"
done
exe="$build_dir/pellora.exe"
test_program="$build_dir/tests/exe/pellora_exe_test.exe"
for file in "$exe" "$test_program"; do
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
printf -v expected 'Pellora %s\r\nservice: %s\r\nplatform: windows-x86_64\r' "$version" "$origin"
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
echo "exe test passed"
