#!/usr/bin/env bash
# Reads the Windows Installer package's tables with msiinfo, then installs, upgrades and
# removes it under Wine, in a private prefix on a private X server:
#   msi_test.sh BUILD_MINGW_DIR [RELEASE_DIR]   (RELEASE_DIR: else $PELLORA_RELEASE_DIR, if set)
# The build directory's Pellora.msi (the build's version) is the old package; the same
# packaging/pellora.wxs and pellora.exe, built by wixl with the next minor version, the new.
# With RELEASE_DIR (a folder scripts/release made, of a version between the two), its
# Pellora.msi is installed over the old package before the new one comes.
#
# What only a real Windows PC can show:
# - that neither package asks for elevation (UAC): Wine has no UAC. The packages ask for
#   none (per-user scope, no ALLUSERS, the summary's "no elevation" word-count bit that wixl
#   sets for InstallScope="perUser"), but only Windows decides whether to prompt;
# - where Windows lists a per-user product in Installed apps (Wine writes the uninstall
#   entry under HKLM even for a per-user install, so both hives are searched here);
# - the upgrade while the old pellora.exe is still running (Wine does not lock running
#   executables as Windows does, so files-in-use handling is not exercised);
# - that the Start menu entry shows the icon and starts the app;
# - the icon and size Add/Remove Programs shows: Windows takes the icon from ARPPRODUCTICON
#   and works the size out itself; Wine records neither (it keeps ARPSIZE as "Size"), so
#   the package's tables are what is checked here.
set -euo pipefail

build_dir=$(cd "${1:?usage: msi_test.sh BUILD_MINGW_DIR [RELEASE_DIR]}" && pwd)
release=${2:-${PELLORA_RELEASE_DIR:-}}
release_dir=${release:+$(cd "$release" && pwd)}
source_dir=$(cd "$(dirname "$0")/../.." && pwd)

# shellcheck source=tests/wine/wine_session.sh
source "$(dirname "$0")/wine_session.sh"
# shellcheck source=tests/wine/pellora_msi.sh
source "$(dirname "$0")/pellora_msi.sh"

for tool in wine wineboot wineserver winepath wixl msiinfo msibuild Xvfb strings; do
    command -v "$tool" >/dev/null || fail "$tool is not installed (scripts/install-deps)"
done
read_versions
exe="$build_dir/pellora.exe"
icon="$build_dir/packaging/pellora.ico"
licence="$build_dir/packaging/LICENSE.txt"
notices="$build_dir/packaging/THIRD-PARTY-NOTICES.txt"
for file in "$build_dir/Pellora.msi" "$exe" "$icon" "$licence" "$notices"; do
    [ -f "$file" ] || fail "$file is missing; build the pellora_msi target first"
done
help_link=$(build_setting "$build_dir" service_origin)

start_wine_session

# --- what the package says, table by table ----------------------------------------------
msi="$build_dir/Pellora.msi"
# table_row TABLE KEY: the row of TABLE whose first column is KEY, tab-separated.
table_row() { msiinfo export "$msi" "$1" | tr -d '\r' | awk -F'\t' -v key="$2" 'NR > 3 && $1 == key'; }
property() { table_row Property "$1" | cut -f2; }
size_of() { stat -c %s "$1"; }
size_kib=$((($(size_of "$exe") + $(size_of "$licence") + $(size_of "$notices") + 1023) / 1024))
while IFS='=' read -r name value; do
    [ "$(property "$name")" = "$value" ] || fail "property $name is '$(property "$name")', expected '$value'"
done <<PROPERTIES
ProductName=Pellora
ProductVersion=$old_version
Manufacturer=The Pellora developers
ARPHELPLINK=$help_link
ARPURLINFOABOUT=$help_link
ARPPRODUCTICON=pellora.ico
ARPSIZE=$size_kib
ARPNOMODIFY=1
PROPERTIES
check "Add/Remove Programs properties: publisher, help link $help_link, icon, size $size_kib KiB"
msiinfo extract "$msi" Icon.pellora.ico >"$work/arp.ico"
cmp -s "$work/arp.ico" "$icon" || fail "the Icon table's pellora.ico is not the build's icon"
# File, Component, FileName, FileSize, Version: each file at its size, the executable versioned.
[ "$(table_row File pellora.exe | cut -f2-5)" = "Executable"$'\t'"pellora.exe"$'\t'"$(size_of "$exe")"$'\t'"$old_version.0" ] ||
    fail "File row of pellora.exe: '$(table_row File pellora.exe)'"
[ "$(table_row File LICENSE.txt | cut -f2-4)" = "Notices"$'\t'"LICENSE.txt"$'\t'"$(size_of "$licence")" ] ||
    fail "File row of LICENSE.txt: '$(table_row File LICENSE.txt)'"
[ "$(table_row File THIRD_PARTY_NOTICES.txt | cut -f2-4)" = "Notices"$'\t'"THIRD-PARTY-NOTICES.txt"$'\t'"$(size_of "$notices")" ] ||
    fail "File row of THIRD-PARTY-NOTICES.txt: '$(table_row File THIRD_PARTY_NOTICES.txt)'"
[ -z "$(table_row MsiFileHash pellora.exe)" ] || fail "the versioned pellora.exe has a file hash"
check "files: pellora.exe $old_version.0, LICENSE.txt, THIRD-PARTY-NOTICES.txt, at their sizes"

# --- the two packages ----------------------------------------------------------------
old_msi="$work/Pellora-$old_version.msi"
new_msi="$work/Pellora-$new_version.msi"
cp "$build_dir/Pellora.msi" "$old_msi"
build_package "$new_version" "$new_msi"
check "packages Pellora-$old_version.msi (the build's) and Pellora-$new_version.msi (same exe)"

win_env() { wine cmd /c "echo %$1%" 2>/dev/null | tr -d '\r'; }
local_win=$(win_env LOCALAPPDATA)
appdata_win=$(win_env APPDATA)
[[ "$local_win" == C:\\* && "$appdata_win" == C:\\* ]] || fail "no profile folders: '$local_win' '$appdata_win'"
exe_win="$local_win\\Programs\\Pellora\\pellora.exe"
install_dir=$(winepath -u "$local_win\\Programs\\Pellora" 2>/dev/null)
shortcut=$(winepath -u "$appdata_win\\Microsoft\\Windows\\Start Menu\\Programs\\Pellora.lnk" 2>/dev/null)
program_files=$(winepath -u 'C:\Program Files' 2>/dev/null)

# Wine's exit status is the installer's result cut to 8 bits; only 0 means success.
msiexec() {
    local status=0
    echo "run: msiexec $*"
    timeout 300 wine msiexec "$@" >>"$work/msiexec.log" 2>&1 || status=$?
    return "$status"
}

expect_installed() {
    [ -f "$install_dir/pellora.exe" ] || fail "$install_dir/pellora.exe is missing"
    cmp -s "$install_dir/pellora.exe" "$exe" || fail "installed pellora.exe differs from the build's"
    check "pellora.exe in place under the user's local application data: $exe_win"
    cmp -s "$install_dir/LICENSE.txt" "$source_dir/LICENSE" || fail "installed LICENSE.txt is not the project's"
    cmp -s "$install_dir/THIRD-PARTY-NOTICES.txt" "$notices" || fail "installed THIRD-PARTY-NOTICES.txt differs"
    check "LICENSE.txt and THIRD-PARTY-NOTICES.txt beside it"
    [ -f "$shortcut" ] || fail "no Start menu shortcut at $shortcut"
    grep -qaF "$exe_win" "$shortcut" || fail "the shortcut does not point at $exe_win"
    local icon_win
    # The link's UTF-16 strings carry a length word that strings may show as a letter.
    icon_win=$(strings -a -el "$shortcut" | grep -io '[a-z]:\\.*\.ico$' | head -n1)
    [ -n "$icon_win" ] || fail "the shortcut names no icon"
    cmp -s "$(winepath -u "$icon_win" 2>/dev/null)" "$icon" || fail "the shortcut's icon $icon_win is not pellora.ico"
    check "Start menu shortcut points at pellora.exe, icon $icon_win"
    wine reg query 'HKCU\Software\Pellora\Installer' >"$work/reg.txt" 2>&1 ||
        { cat "$work/reg.txt" >&2; fail "no HKCU\\Software\\Pellora\\Installer key"; }
    check "HKCU\\Software\\Pellora\\Installer holds the components' key paths"
    if wine reg query 'HKLM\Software\Pellora' >/dev/null 2>&1; then fail "HKLM\\Software\\Pellora exists"; fi
    [ ! -e "$program_files/Pellora" ] || fail "something was put in C:\\Program Files\\Pellora"
    check "nothing machine-wide (no HKLM\\Software\\Pellora, no Program Files\\Pellora)"
}

# pellora.exe, once started, makes its web engine's data folder before it looks for the
# engine (which Wine lacks, so it then ends): the folder shows whether it was started.
engine_data=$(winepath -u "$local_win\\$(pellora_identifier "$build_dir")" 2>/dev/null)

# --- install, upgrade, refuse a downgrade, remove ------------------------------------
msiexec /i "$old_msi" /passive /norestart || fail "installing $old_version failed (status $?)"
expect_installed
expect_one_product "$old_version"
old_code=$product_code
# uninstall_value NAME: a value of the product's Add/Remove Programs entry (Wine writes it
# under HKLM even for a per-user product, so both hives are asked).
uninstall_value() {
    local root
    for root in HKCU HKLM; do
        wine reg query "$root\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\$product_code" /v "$1" \
            2>/dev/null | tr -d '\r' | sed -n "s/^ *$1 *REG_[A-Z_]* *//p"
    done
}
while IFS='=' read -r name value; do
    [ "$(uninstall_value "$name")" = "$value" ] || fail "Add/Remove Programs $name is '$(uninstall_value "$name")', expected '$value'"
done <<ENTRY
DisplayName=Pellora
DisplayVersion=$old_version
Publisher=The Pellora developers
HelpLink=$help_link
URLInfoAbout=$help_link
Size=$size_kib
NoModify=0x1
ENTRY
check "Add/Remove Programs entry: publisher, help link, size, no Modify button"
wineserver -w
[ ! -e "$engine_data" ] || fail "an install by hand started pellora.exe"
check "an install by hand starts nothing"

if [ -n "$release_dir" ]; then
    release_msi="$release_dir/Pellora.msi"
    release_version=$(msiinfo export "$release_msi" Property | tr -d '\r' | awk -F'\t' '$1 == "ProductVersion" {print $2}')
    dpkg --compare-versions "$old_version" lt "$release_version" && dpkg --compare-versions "$release_version" lt "$new_version" ||
        fail "the release's version '$release_version' is not between $old_version and $new_version"
    msiexec /i "$release_msi" /passive /norestart || fail "installing the release's $release_version failed (status $?)"
    expect_one_product "$release_version"
    said=$(wine "$install_dir/pellora.exe" --version 2>/dev/null | tr -d '\r' | sed -n 1p)
    [ "$said" = "Pellora $release_version" ] || fail "the release's installed pellora.exe says '$said'"
    cmp -s "$install_dir/LICENSE.txt" "$source_dir/LICENSE" || fail "the release installed no LICENSE.txt"
    [ -s "$install_dir/THIRD-PARTY-NOTICES.txt" ] || fail "the release installed no THIRD-PARTY-NOTICES.txt"
    check "the release's Pellora.msi replaced $old_version; its pellora.exe says '$said'"
fi

# As the updater runs it: the package starts the new version once it is in place.
msiexec /i "$new_msi" /passive /norestart PELLORA_START_AFTER_INSTALL=1 ||
    fail "installing $new_version over $old_version failed (status $?)"
expect_installed
expect_one_product "$new_version"
wait_for_start "$engine_data"
check "the update's install started the new pellora.exe"
[ "$product_code" != "$old_code" ] || fail "both packages have the product code $old_code"
check "$new_version replaced $old_version ($old_code -> $product_code)"

# Quiet: with /passive the refusal is a message box that waits for a click.
if msiexec /i "$old_msi" /qn /norestart; then fail "installing $old_version over $new_version succeeded"; fi
expect_one_product "$new_version"
check "$old_version is refused over $new_version"

msiexec /x "$product_code" /passive /norestart || fail "removing $new_version failed (status $?)"
[ ! -e "$install_dir" ] || fail "$install_dir is still there: $(ls -A "$install_dir")"
[ ! -e "$shortcut" ] || fail "the Start menu shortcut is still there"
if wine reg query 'HKCU\Software\Pellora\Installer' >/dev/null 2>&1; then fail "HKCU\\Software\\Pellora\\Installer is still there"; fi
[ -z "$(products)" ] || fail "still installed: $(products)"
check "removed: no pellora.exe, no install folder, no shortcut, no registry key, no product"
echo "msi test passed: Pellora $old_version -> $new_version -> removed"
