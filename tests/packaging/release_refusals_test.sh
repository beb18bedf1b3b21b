#!/usr/bin/env bash
# What scripts/release refuses before it builds anything, and what it hands the build.
# Refused: a version that is not MAJOR.MINOR.PATCH, out of Windows Installer's range or
# not newer than the project's, a tree with uncommitted changes, a missing key, a key that
# is not the project's updater key without --test-key (and the project's key with it), an
# http base URL but a test release's on this machine, a release or build folder that is
# not empty, an unknown option. Handed to the build: an export of the commit (with
# --allow-dirty, of the tracked files as they are), never an untracked file however git is
# told to hide it, in empty build folders. It runs on a scratch copy of the script in a git
# repository of its own, with a cmake that only notes what it was given (it still runs the scripts that read the
# project's facts), so nothing is built.
#   release_refusals_test.sh
set -euo pipefail

source_dir=$(cd "$(dirname "$0")/../.." && pwd)
fail() {
    echo "FAIL: $*" >&2
    exit 1
}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Two key pairs: the scratch project's updater key, and another.
minisign -G -f -W -p "$work/key.pub" -s "$work/key.sec" >/dev/null
minisign -G -f -W -p "$work/other.pub" -s "$work/other.sec" >/dev/null
repo="$work/repo"
mkdir -p "$repo/scripts" "$repo/cmake" "$repo/src" "$work/bin"
cp "$source_dir/scripts/release" "$repo/scripts/"
cp "$source_dir/cmake/ProjectFacts.cmake" "$repo/cmake/"
printf 'set(PELLORA_PROJECT_VERSION 0.5.1)\nset(PELLORA_DEFAULT_SERVICE_ORIGIN "https://pellora.app")\nset(PELLORA_DEFAULT_UPDATER_PUBKEY "%s")\n' \
    "$(base64 -w0 "$work/key.pub")" >"$repo/cmake/Project.cmake"
printf 'int main() { return 0; }\n' >"$repo/src/main.cpp"
printf '/out/\n/build*/\n' >"$repo/.gitignore"
git -C "$repo" init -q
git -C "$repo" -c user.name=test -c user.email=test@localhost add -A
git -C "$repo" -c user.name=test -c user.email=test@localhost commit -q -m "scratch project"
# The cmake keeps a copy of the source it is given (the folder it configures from) and
# notes what its build folder holds; scripts (-P) it runs for real.
real_cmake=$(command -v cmake)
cat >"$work/bin/cmake" <<FAKE
#!/bin/sh
[ "\$1" = -P ] && exec "$real_cmake" "\$@"
source=\$(pwd)
while [ \$# -gt 0 ]; do
    case "\$1" in -B) build=\$2 && shift ;; esac
    shift
done
cp -R "\$source" "$work/source"
(cd "$work/source" && find . -type f | sort) >"$work/source.seen"
ls -A "\$build" >"$work/build.seen" 2>/dev/null || true
echo "cmake reached" >&2
exit 1
FAKE
chmod +x "$work/bin/cmake"

# release EXPECTED_TEXT ARGS...: runs the release in the scratch repository and checks
# that it stops with EXPECTED_TEXT on standard error.
release() {
    local expected=$1 status=0
    shift
    rm -rf "$repo/out" "$work/source" "$work/source.seen" "$work/build.seen"
    (cd "$work" && PATH="$work/bin:$PATH" "$repo/scripts/release" "$@") >"$work/out.log" 2>"$work/err.log" ||
        status=$?
    [ "$status" -ne 0 ] || fail "release $* succeeded"
    grep -qF -e "$expected" "$work/err.log" ||
        fail "release $*: expected '$expected', got: $(cat "$work/err.log")"
}
# seen_in_source FILE: whether the build was handed FILE.
seen_in_source() { grep -qxF "./$1" "$work/source.seen"; }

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
release "is not empty; a release is built in fresh folders" 0.6.0 "$key" --linux-build "$work/full"
[ -e "$work/full/pellora" ] || fail "the full build folder was touched"
echo "ok: bad, out-of-range and old versions, a missing key, full folders, unknown options"

# Only the project's key makes a release; another one only a test release, whose folder says so.
release "the public half of $work/other.sec is not the project's updater key" 0.6.0 "$work/other.sec"
[ ! -e "$repo/out" ] || fail "a release folder was made for a refused key"
release "--test-key with the project's updater key" 0.6.0 "$key" --test-key
release "cmake reached" 0.6.0 "$work/other.sec" --test-key
[ -d "$repo/out/0.6.0-test" ] || fail "the test release's folder is not out/0.6.0-test"
release "cmake reached" 0.6.0 "$key"
[ -d "$repo/out/0.6.0" ] || fail "the release's folder is not out/0.6.0"
echo "ok: another key only with --test-key, into out/VERSION-test; the project's key never as a test key"

# HTTPS only, but for a test release's packages on this machine.
for url in http://localhost:3000/downloads http://pellora.app/downloads ftp://pellora.app/x; do
    release "the base URL '$url' is not https://" 0.6.0 "$key" --base-url "$url"
done
for url in http://192.168.1.5:3000/downloads http://localhost.example/x https:///downloads; do
    release "the base URL '$url' is not https://" 0.6.0 "$work/other.sec" --test-key --base-url "$url"
done
for url in http://localhost:3000/downloads http://127.0.0.1/d "http://[::1]:3000/d"; do
    release "cmake reached" 0.6.0 "$work/other.sec" --test-key --base-url "$url"
done
release "cmake reached" 0.6.0 "$key" --base-url https://pellora.app/downloads/0.6.0
echo "ok: an http base URL only for a test release served from this machine"

# A change not committed, tracked or new, is refused; ignored build output is not a change.
mkdir -p "$repo/build-release" && echo "PELLORA_SERVICE_ORIGIN:STRING=http://old" >"$repo/build-release/CMakeCache.txt"
echo "# edited" >>"$repo/cmake/Project.cmake"
release "the tree has uncommitted changes" 0.6.0 "$key"
git -C "$repo" checkout -q -- cmake/Project.cmake
touch "$repo/new-file"
release "the tree has uncommitted changes" 0.6.0 "$key"
# Told not to show untracked files, git status still does for the release.
git -C "$repo" config status.showUntrackedFiles no
release "the tree has uncommitted changes" 0.6.0 "$key"
echo "ok: modified and untracked files are refused"

# The build gets the commit's files, in an empty folder; nothing of the checkout besides.
rm "$repo/new-file"
echo "src/hidden.cpp" >>"$repo/.git/info/exclude"
printf 'int hidden;\n' >"$repo/src/hidden.cpp"
release "cmake reached" 0.6.0 "$key"
[ "$(cat "$work/source.seen")" = "$(git -C "$repo" ls-files | sed 's|^|./|' | sort)" ] ||
    fail "the build was not handed the commit's files: $(cat "$work/source.seen")"
[ ! -s "$work/build.seen" ] || fail "the build folder held: $(cat "$work/build.seen")"
echo "ok: an export of the commit (no excluded file), built in an emptied folder"

# --allow-dirty: the tracked files as they are, and still no untracked file.
echo "# edited" >>"$repo/cmake/Project.cmake"
printf 'int quiet;\n' >"$repo/src/quiet.cpp"
release "cmake reached" 0.6.0 "$work/other.sec" --test-key --allow-dirty
grep -qxF "# edited" "$work/source/cmake/Project.cmake" || fail "the build lost the change of a tracked file"
grep -qF "untracked files are not released" "$work/err.log" || fail "no note of the untracked files left out"
for file in src/quiet.cpp src/hidden.cpp; do
    ! seen_in_source "$file" || fail "--allow-dirty handed the build the untracked $file"
done
echo "ok: --allow-dirty hands the build the tracked files as they are, never an untracked one"
echo "release refusals test passed"
