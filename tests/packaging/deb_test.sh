#!/usr/bin/env bash
# Builds the Debian package from a configured build directory, checks its fields and
# contents and has lintian, desktop-file-validate and appstreamcli check it, installs it
# with apt, runs the installed executable in both roles and removes it again, leaving
# the machine's package set as it was.
#   deb_test.sh BUILD_DIR
# Exit status 77 means skipped (not root, or a pellora package is already installed).
set -euo pipefail

build_dir=$(cd "${1:?usage: deb_test.sh BUILD_DIR}" && pwd)
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
config="$build_dir/generated/app/build_config.hpp"
version=$(sed -n 's/.* version = "\(.*\)";$/\1/p' "$config")
identifier=$(sed -n 's/.* identifier = "\(.*\)";$/\1/p' "$config")
origin=$(sed -n 's/.* page_origin = "\(.*\)";$/\1/p' "$config")
deb="pellora_${version}_amd64.deb"

fail() {
    echo "FAIL: $*" >&2
    exit 1
}
skip() {
    echo "SKIPPED: $*"
    exit 77
}
for tool in cpack dpkg-deb lintian desktop-file-validate appstreamcli identify convert; do
    command -v "$tool" >/dev/null || fail "$tool is not installed (scripts/install-deps)"
done
[[ "$version" =~ ^[0-9]+\.[0-9]+\.[0-9]+$ ]] || fail "no version in $config"
[ -n "$identifier" ] && [ -n "$origin" ] || fail "no identifier or page origin in $config"

work=$(mktemp -d)
xvfb_pid=
installed=
cleanup() {
    local status=$?
    if [ -n "$installed" ]; then
        if DEBIAN_FRONTEND=noninteractive apt-get remove -y -q pellora >"$work/remove.log" 2>&1; then
            rm -f "$left_behind"
        else
            cat "$work/remove.log" >&2
            status=1
        fi
    fi
    if [ -n "$xvfb_pid" ]; then
        kill "$xvfb_pid" 2>/dev/null || true
        wait "$xvfb_pid" 2>/dev/null || true
    fi
    rm -rf "$work"
    exit "$status"
}
trap cleanup EXIT

# --- build the package and look inside -------------------------------------------
rm -f "$build_dir/$deb"
(cd "$build_dir" && cpack -G DEB) >"$work/cpack.log" 2>&1 || { cat "$work/cpack.log" >&2; fail "cpack -G DEB failed"; }
[ -f "$build_dir/$deb" ] || { cat "$work/cpack.log" >&2; fail "cpack did not produce $deb"; }

field() { dpkg-deb -f "$build_dir/$deb" "$1"; }
[ "$(field Package)" = pellora ] || fail "Package is '$(field Package)'"
[ "$(field Version)" = "$version" ] || fail "Version is '$(field Version)'"
[ "$(field Architecture)" = amd64 ] || fail "Architecture is '$(field Architecture)'"
[ "$(field Section)" = utils ] || fail "Section is '$(field Section)'"
synopsis=$(field Description | sed -n 1p)
[ "$synopsis" = "game companion window with an OCR item tooltip" ] || fail "Description starts '$synopsis'"
[ -n "$(field Maintainer)" ] || fail "no Maintainer"
depends=$(field Depends)
for lib in libgtk-3-0 libwebkit2gtk-4.1-0 libx11-6 libxtst6 libxext6 libtesseract5 libcurl4 libsodium23 libc6; do
    [[ ", $depends," == *", $lib "* || ", $depends," == *", $lib,"* ]] || fail "Depends lacks $lib: $depends"
done

# Exactly these files, plus their directories.
icons=()
for size in 16 32 48 64 128 256; do icons+=("./usr/share/icons/hicolor/${size}x${size}/apps/pellora.png"); done
files=$(dpkg-deb -c "$build_dir/$deb" | awk '$1 !~ /^d/ {print $NF}' | sort)
expected=$(printf '%s\n' ./usr/bin/pellora ./usr/share/applications/pellora.desktop "${icons[@]}" \
    ./usr/share/icons/hicolor/scalable/apps/pellora.svg "./usr/share/metainfo/$identifier.metainfo.xml" \
    ./usr/share/man/man1/pellora.1.gz ./usr/share/doc/pellora/copyright ./usr/share/doc/pellora/changelog.gz \
    ./usr/share/doc/pellora/LICENSE ./usr/share/doc/pellora/THIRD-PARTY-NOTICES.txt | sort)
[ "$files" = "$expected" ] || fail "package files differ:"$'\n'"$files"$'\n'"expected:"$'\n'"$expected"

root="$work/root"
dpkg-deb -x "$build_dir/$deb" "$root"
entry="$root/usr/share/applications/pellora.desktop"
for line in "[Desktop Entry]" "Type=Application" "Name=Pellora" "Exec=pellora" "Icon=pellora" "Categories=Utility;"; do
    grep -qxF "$line" "$entry" || fail "desktop entry lacks '$line'"
done
for size in 16 32 48 64 128 256; do
    icon="$root/usr/share/icons/hicolor/${size}x${size}/apps/pellora.png"
    [ "$(identify -format '%m %w %h' "$icon")" = "PNG $size $size" ] || fail "$icon is not a ${size}x${size} PNG"
done
# The 32 px icon is the executable's window icon, pixel for pixel (identify's RGBA is R,G,B,A).
convert "$root/usr/share/icons/hicolor/32x32/apps/pellora.png" -depth 8 "rgba:$work/icon.rgba"
cmp -s "$work/icon.rgba" "$source_dir/src/app/icon.rgba" || fail "32 px icon pixels differ from src/app/icon.rgba"
cmp -s "$root/usr/share/icons/hicolor/scalable/apps/pellora.svg" "$source_dir/packaging/pellora.svg" ||
    fail "the scalable icon is not packaging/pellora.svg"
[ -x "$root/usr/bin/pellora" ] || fail "/usr/bin/pellora is not executable"

doc="$root/usr/share/doc/pellora"
[ "$(sed -n 1p "$doc/copyright")" = "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" ] ||
    fail "the copyright file is not machine-readable"
grep -q "^License: Expat$" "$doc/copyright" || fail "the copyright file names no Expat (MIT) licence"
[ "$(zcat "$doc/changelog.gz" | sed -n 1p)" = "pellora ($version) unstable; urgency=medium" ] ||
    fail "changelog.gz starts '$(zcat "$doc/changelog.gz" | sed -n 1p)'"
cmp -s "$doc/LICENSE" "$source_dir/LICENSE" || fail "LICENSE differs from the project's"
for part in "nlohmann/json" "Tesseract OCR" "Leptonica" "libsodium" "mingw-w64 runtime" "GCC runtime libraries" \
    "GCC RUNTIME LIBRARY EXCEPTION" "----- Apache-2.0 -----" "----- GPL-3 -----"; do
    grep -qF -e "$part" "$doc/THIRD-PARTY-NOTICES.txt" || fail "THIRD-PARTY-NOTICES.txt lacks '$part'"
done
zcat "$root/usr/share/man/man1/pellora.1.gz" | grep -q '^\.TH PELLORA 1 .*"Pellora '"$version"'"' ||
    fail "the manual page is not pellora(1) of $version"

# --- what Debian's own checkers say ------------------------------------------------
# Errors and warnings fail; pedantic and informational tags are listed.
lintian --fail-on error,warning --display-info --pedantic "$build_dir/$deb" >"$work/lintian.log" 2>&1 ||
    { cat "$work/lintian.log" >&2; fail "lintian found errors or warnings"; }
sed 's/^/lintian: /' "$work/lintian.log" | grep -v 'running with root privileges' || true
desktop-file-validate "$entry" >"$work/desktop.log" 2>&1 ||
    { cat "$work/desktop.log" >&2; fail "desktop-file-validate rejects the desktop entry"; }
[ ! -s "$work/desktop.log" ] || { cat "$work/desktop.log" >&2; fail "desktop-file-validate has hints"; }
# Offline: nothing is fetched to check the metadata's URLs.
appstreamcli validate-tree --no-net --no-color "$root" >"$work/appstream.log" 2>&1 ||
    { cat "$work/appstream.log" >&2; fail "appstreamcli rejects the package's metadata"; }
! grep -E '^(E|W): ' "$work/appstream.log" || fail "appstreamcli has errors or warnings"
grep -qF "<id>$identifier</id>" "$root/usr/share/metainfo/$identifier.metainfo.xml" ||
    fail "the metadata's id is not $identifier"
echo "package checks passed: lintian, desktop-file-validate, appstreamcli"

# --- install it for real ---------------------------------------------------------
[ "$(id -u)" -eq 0 ] || skip "installing the package needs root; the package itself was checked"
# This test's own mark: a package it installed and a killed run left behind is its
# to remove; anyone else's is left alone.
left_behind=/var/tmp/pellora-deb-test.installed
if dpkg-query -W -f='${Status}' pellora 2>/dev/null | grep -q "ok installed"; then
    [ -e "$left_behind" ] ||
        skip "a pellora package is already installed on this machine; not replacing it"
    echo "a killed run of this test left its package installed: removing it first"
    DEBIAN_FRONTEND=noninteractive apt-get remove -y -q pellora >"$work/remove.log" 2>&1 ||
        { cat "$work/remove.log" >&2; fail "apt-get remove of the left-behind package failed"; }
fi
rm -f "$left_behind"
dpkg-query -W -f='${Package} ${Status}\n' | sort >"$work/before"
installed=yes
touch "$left_behind"
# Recommends stay out so that removing the package restores the machine exactly.
(cd "$build_dir" && DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "./$deb") \
    >"$work/install.log" 2>&1 || { cat "$work/install.log" >&2; fail "apt-get install ./$deb failed"; }
dpkg-query -W -f='${Status}' pellora | grep -q "install ok installed" || fail "pellora is not installed after apt"
[ -x /usr/bin/pellora ] || fail "/usr/bin/pellora missing after install"

# What a bug report asks first, without a display. The package's copy never
# updates itself, whatever the build directory's configuration.
printf -v expected_version 'Pellora %s\nservice: %s\nplatform: linux-x86_64\nupdates: by the package manager' \
    "$version" "$origin"
[ "$(env -u DISPLAY -u WAYLAND_DISPLAY timeout 20 /usr/bin/pellora --version)" = "$expected_version" ] ||
    fail "pellora --version printed something else"

# Without a display the shell cannot start: one fatal report and a non-zero status.
set +e
env -u DISPLAY -u WAYLAND_DISPLAY XDG_CONFIG_HOME="$work/config" timeout 60 /usr/bin/pellora \
    >"$work/shell.out" 2>"$work/shell.err"
status=$?
set -e
[ "$status" -ne 0 ] || fail "pellora without a display exited with status 0"
[ "$status" -ne 124 ] || fail "pellora without a display did not end within 60 s"
grep -q '^error while running the pellora desktop shell: .' "$work/shell.err" ||
    { cat "$work/shell.err" >&2; fail "no fatal report on standard error"; }

# The installed helper on a private X server: ready, a scan without language data, end of input.
# shellcheck source=tests/support/start_xvfb.sh
source "$(dirname "$0")/../support/start_xvfb.sh"
start_xvfb "$work"

coproc HELPER { DISPLAY=":$display" exec /usr/bin/pellora --hotkey-helper 2>"$work/helper.err"; }
helper_pid=$HELPER_PID
helper_in=${HELPER[1]}
helper_out=${HELPER[0]}
expect_line() {
    local line=
    IFS= read -r -t 20 line <&"$helper_out" || true
    [ "$line" = "$1" ] || { cat "$work/helper.err" >&2; fail "helper said '$line', expected '$1'"; }
}
expect_line '{"t":"ready","ocr":true}'
printf '%s\n' '{"t":"scan"}' >&"$helper_in"
expect_line '{"t":"scanFailed","id":1,"reason":"ocrUnavailable"}'
exec {helper_in}>&-
status=
for _ in $(seq 200); do
    if ! kill -0 "$helper_pid" 2>/dev/null; then
        set +e
        wait "$helper_pid"
        status=$?
        set -e
        break
    fi
    sleep 0.1
done
if [ -z "$status" ]; then
    kill "$helper_pid" 2>/dev/null || true
    fail "the helper did not end within 20 s of its input closing"
fi
[ "$status" -eq 0 ] || fail "the helper ended with status $status"

# --- remove it and compare the package set ---------------------------------------
installed=
DEBIAN_FRONTEND=noninteractive apt-get remove -y -q pellora >"$work/remove.log" 2>&1 ||
    { cat "$work/remove.log" >&2; fail "apt-get remove pellora failed"; }
rm -f "$left_behind"
[ ! -e /usr/bin/pellora ] || fail "/usr/bin/pellora still there after removal"
dpkg-query -W -f='${Package} ${Status}\n' | sort >"$work/after"
diff -u "$work/before" "$work/after" || fail "the machine's package set changed"
echo "package test passed: $deb"
