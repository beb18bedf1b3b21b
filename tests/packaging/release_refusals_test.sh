#!/usr/bin/env bash
# What scripts/release refuses before it builds anything: a version that is not
# MAJOR.MINOR.PATCH, out of Windows Installer's range or not newer than the project's,
# a tree with uncommitted changes, a missing key, a release folder that is not empty,
# an unknown option. It runs on a scratch copy of the script in a git repository of
# its own, with a cmake that only says it was reached (it still runs the scripts that
# read the project's facts), so nothing is built.
#   release_refusals_test.sh
set -euo pipefail

source_dir=$(cd "$(dirname "$0")/../.." && pwd)
fail() {
    echo "FAIL: $*" >&2
    exit 1
}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

repo="$work/repo"
mkdir -p "$repo/scripts" "$repo/cmake" "$work/bin"
cp "$source_dir/scripts/release" "$repo/scripts/"
cp "$source_dir/cmake/ProjectFacts.cmake" "$repo/cmake/"
printf 'set(PELLORA_PROJECT_VERSION 0.5.1)\nset(PELLORA_DEFAULT_SERVICE_ORIGIN "https://pellora.app")\n' \
    >"$repo/cmake/Project.cmake"
printf '/out/\n/build*/\n' >"$repo/.gitignore"
git -C "$repo" init -q
git -C "$repo" -c user.name=test -c user.email=test@localhost add -A
git -C "$repo" -c user.name=test -c user.email=test@localhost commit -q -m "scratch project"
minisign -G -f -W -p "$work/key.pub" -s "$work/key.sec" >/dev/null
real_cmake=$(command -v cmake)
printf '#!/bin/sh\n[ "$1" = -P ] && exec "%s" "$@"\necho "cmake reached" >&2\nexit 1\n' "$real_cmake" \
    >"$work/bin/cmake"
chmod +x "$work/bin/cmake"

# release EXPECTED_TEXT ARGS...: runs the release in the scratch repository and checks
# that it stops with EXPECTED_TEXT on standard error and creates no release folder.
release() {
    local expected=$1 status=0
    shift
    rm -rf "$repo/out"
    (cd "$work" && PATH="$work/bin:$PATH" "$repo/scripts/release" "$@") >"$work/out.log" 2>"$work/err.log" ||
        status=$?
    [ "$status" -ne 0 ] || fail "release $* succeeded"
    grep -qF -e "$expected" "$work/err.log" ||
        fail "release $*: expected '$expected', got: $(cat "$work/err.log")"
}

key="$work/key.sec"
release "'1.2' is not a version MAJOR.MINOR.PATCH" 1.2 "$key"
release "'0.6.0-rc.1' is not a version" 0.6.0-rc.1 "$key"
release "'01.6.0' is not a version" 01.6.0 "$key"
release "256.0.0 is out of Windows Installer's range" 256.0.0 "$key"
release "0.5.1 is not newer than the project's version 0.5.1" 0.5.1 "$key"
release "0.4.9 is not newer than the project's version 0.5.1" 0.4.9 "$key"
release "no secret key" 0.6.0 "$work/missing.sec"
release "unknown option '--base'" 0.6.0 "$key" --base https://x
release "--out needs a value" 0.6.0 "$key" --out
mkdir -p "$work/full" && touch "$work/full/pellora"
release "is not empty; a release is never written over another" 0.6.0 "$key" --out "$work/full"
[ -e "$work/full/pellora" ] || fail "the full release folder was touched"
echo "ok: bad, out-of-range and old versions, a missing key, a full folder, unknown options"

# A change not committed, tracked or new, is refused; ignored build output is not a change.
mkdir -p "$repo/build-release" && touch "$repo/build-release/CMakeCache.txt"
echo "# edited" >>"$repo/cmake/Project.cmake"
release "the tree has uncommitted changes" 0.6.0 "$key"
git -C "$repo" checkout -q -- cmake/Project.cmake
touch "$repo/new-file"
release "the tree has uncommitted changes" 0.6.0 "$key"
echo "ok: modified and untracked files are refused"

# Past every refusal, the release goes on to configure its builds; --allow-dirty lets a
# changed tree through.
release "cmake reached" 0.6.0 "$key" --allow-dirty
rm "$repo/new-file"
release "cmake reached" 0.6.0 "$key"
release "cmake reached" 255.255.65535 "$key" --out out/a
echo "ok: a clean tree, a newer version and a key get to the builds"
echo "release refusals test passed"
