# shellcheck shell=bash disable=SC2034,SC2154  # the variables are the sourcing test's
# Sourced by the Wine tests that install or start Pellora, after wine_session.sh and
# with $build_dir and $source_dir set: packages of other versions, and what is installed.

# build_setting BUILD_DIR NAME: a deployment value the build was configured with.
build_setting() {
    local value
    value=$(sed -n "s/.* $2 = \"\\(.*\\)\";\$/\\1/p" "$1/generated/app/build_config.hpp")
    [ -n "$value" ] || fail "no $2 in $1/generated/app/build_config.hpp"
    echo "$value"
}

# The build's version and the next minor one, as $old_version and $new_version.
read_versions() {
    old_version=$(build_setting "$build_dir" version)
    [[ "$old_version" =~ ^([0-9]+)\.([0-9]+)\.[0-9]+$ ]] || fail "the build's version is '$old_version'"
    new_version="${BASH_REMATCH[1]}.$((BASH_REMATCH[2] + 1)).0"
}

# build_package VERSION FILE: the build's package made again as VERSION, same pellora.exe.
build_package() {
    "$source_dir/packaging/windows/make_msi.sh" "$2" "$1" "$build_dir" "$(build_setting "$build_dir" service_origin)" \
        >"$work/wixl.log" 2>&1 || { cat "$work/wixl.log" >&2; fail "could not make the package of $1"; }
}

# "<product code> <version>" for every installed product named Pellora.
products() {
    local root
    for root in HKCU HKLM; do
        { wine reg query "$root\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall" /s 2>/dev/null || true; } |
            tr -d '\r' | awk '
                /^HKEY_/ { key = $0; sub(/.*\\/, "", key); next }
                $1 == "DisplayName" && $2 == "REG_SZ" { name[key] = $3 }
                $1 == "DisplayVersion" && $2 == "REG_SZ" { version[key] = $3 }
                END { for (k in name) if (name[k] == "Pellora") print k, version[k] }'
    done
}

# The one product installed, of version $1; its code goes to $product_code.
expect_one_product() {
    local list
    list=$(products)
    [ "$(printf '%s\n' "$list" | grep -c .)" -eq 1 ] || fail "installed Pellora products: '$list', expected one"
    [ "${list#* }" = "$1" ] || fail "installed version is '${list#* }', expected $1"
    product_code=${list%% *}
    [[ "$product_code" =~ ^\{[0-9A-F-]{36}\}$ ]] || fail "product code '$product_code'"
    check "exactly one Pellora product installed: $list"
}

# pellora_identifier BUILD_DIR: the application identifier the build was made with.
pellora_identifier() {
    build_setting "$1" identifier
}

# wait_for_start FOLDER: waits until a started pellora.exe has made FOLDER (its web
# engine's data folder) and Wine's processes have ended.
wait_for_start() {
    local _
    for _ in $(seq 300); do
        [ -d "$1" ] && break
        sleep 0.1
    done
    [ -d "$1" ] || fail "pellora.exe was not started: no $1"
    timeout 120 wineserver -w || fail "the started pellora.exe did not end"
}
