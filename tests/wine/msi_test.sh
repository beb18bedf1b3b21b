#!/usr/bin/env bash
# Installs, upgrades and removes the Windows Installer package under Wine, in a private
# prefix on a private X server:
#   msi_test.sh BUILD_MINGW_DIR
# The build directory's Pellora.msi (the project version) is the old package; the same
# packaging/pellora.wxs and pellora.exe, built by wixl with the next minor version, the new.
#
# What only a real Windows PC can show:
# - that neither package asks for elevation (UAC): Wine has no UAC. The packages ask for
#   none (per-user scope, no ALLUSERS, the summary's "no elevation" word-count bit that wixl
#   sets for InstallScope="perUser"), but only Windows decides whether to prompt;
# - where Windows lists a per-user product in Installed apps (Wine writes the uninstall
#   entry under HKLM even for a per-user install, so both hives are searched here);
# - the upgrade while the old pellora.exe is still running (Wine does not lock running
#   executables as Windows does, so files-in-use handling is not exercised);
# - that the Start menu entry shows the icon and starts the app.
set -euo pipefail

build_dir=$(cd "${1:?usage: msi_test.sh BUILD_MINGW_DIR}" && pwd)
source_dir=$(cd "$(dirname "$0")/../.." && pwd)

# shellcheck source=tests/wine/wine_session.sh
source "$(dirname "$0")/wine_session.sh"
# shellcheck source=tests/wine/pellora_msi.sh
source "$(dirname "$0")/pellora_msi.sh"

for tool in wine wineboot wineserver winepath wixl Xvfb strings; do
    command -v "$tool" >/dev/null || fail "$tool is not installed (scripts/install-deps)"
done
read_versions
exe="$build_dir/pellora.exe"
icon="$build_dir/packaging/pellora.ico"
for file in "$build_dir/Pellora.msi" "$exe" "$icon"; do
    [ -f "$file" ] || fail "$file is missing; build the pellora_msi target first"
done

start_wine_session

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
wineserver -w
[ ! -e "$engine_data" ] || fail "an install by hand started pellora.exe"
check "an install by hand starts nothing"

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
