#!/usr/bin/env bash
# Runs every test program of the Windows build (build-mingw/tests/*.exe: the pure unit
# tests and the Windows backend's tests) under Wine, in a private prefix on a private
# X server:
#   unit_test.sh BUILD_MINGW_DIR
set -euo pipefail

build_dir=$(cd "${1:?usage: unit_test.sh BUILD_MINGW_DIR}" && pwd)
# shellcheck source=tests/wine/wine_session.sh
source "$(dirname "$0")/wine_session.sh"

shopt -s nullglob
programs=("$build_dir"/tests/*.exe)
[ ${#programs[@]} -gt 0 ] || fail "no test programs in $build_dir/tests; build with PELLORA_TESTS=ON"
start_wine_session

failed=()
for program in "${programs[@]}"; do
    name=$(basename "$program" .exe)
    if timeout 600 wine "$program" --gtest_brief=1 >"$work/$name.log" 2>&1; then
        check "$name: $(grep -o '[0-9]* tests\? from [0-9]* test suites\? ran' "$work/$name.log" || echo 'ran')"
    else
        cat "$work/$name.log" >&2
        failed+=("$name")
    fi
done
[ ${#failed[@]} -eq 0 ] || fail "under Wine: ${failed[*]}"
echo "Windows unit tests passed under Wine"
