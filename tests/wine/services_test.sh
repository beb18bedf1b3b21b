#!/usr/bin/env bash
# The Windows build's downloads and its update install under Wine, against the dev
# service (web/serve.py) on loopback, in a private prefix on a private X server:
#   services_test.sh BUILD_MINGW_DIR
# - language_data_service_test: the real eng.traineddata over WinHTTP, put in place
#   under the roaming application data; a 404 and a copy with one byte changed (a
#   second dev service, --tessdata) are refused with the product's texts.
# - http_limits_service_test: WinHTTP against the download tests' server
#   (tests/support/http_fixture.py): bodies over the cap and requests past their time end,
#   a 300 ms limit answered within 2 s by silent servers, one of them never closing;
#   redirects followed as on Linux (at most five, only to HTTP(S)).
# - update_install_service_test: the start-up update trusting a minisign key made here;
#   the package signed by another key, cut short, or a signature of other bytes is
#   refused; the signed package is installed by msiexec, and removed once msiexec has let
#   go of it. Afterwards this script checks that Windows Installer registered exactly that
#   package's version.
# What Wine cannot show is listed in the tests.
set -euo pipefail

build_dir=$(cd "${1:?usage: services_test.sh BUILD_MINGW_DIR}" && pwd)
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
# shellcheck source=tests/wine/wine_session.sh
source "$(dirname "$0")/wine_session.sh"
# shellcheck source=tests/wine/pellora_msi.sh
source "$(dirname "$0")/pellora_msi.sh"

for tool in wine wineboot wineserver winepath wixl minisign python3 sha256sum Xvfb; do
    command -v "$tool" >/dev/null || fail "$tool is not installed (scripts/install-deps)"
done
tests="$build_dir/tests/services"
tessdata=/usr/share/tesseract-ocr/5/tessdata/eng.traineddata
for file in "$tests/language_data_service_test.exe" "$tests/update_install_service_test.exe" \
    "$tests/http_limits_service_test.exe" \
    "$build_dir/pellora.exe" "$build_dir/Pellora.msi" "$build_dir/packaging/pellora.ico" "$tessdata"; do
    [ -f "$file" ] || fail "$file is missing"
done
read_versions
start_wine_session
win() { winepath -w "$1" 2>/dev/null; }

# start_dev_service NAME ARGS...: web/serve.py on a free loopback port; its origin goes to $origin.
start_dev_service() {
    local name=$1 line=
    shift
    python3 "$source_dir/web/serve.py" --host 127.0.0.1 --port 0 --quiet "$@" \
        >"$work/$name.out" 2>"$work/$name.err" &
    session_pids+=($!)
    for _ in $(seq 200); do
        line=$(head -n 1 "$work/$name.out" 2>/dev/null || true)
        if [[ "$line" =~ ^serving\ (http://127\.0\.0\.1:[0-9]+)/$ ]]; then
            origin=${BASH_REMATCH[1]}
            return
        fi
        sleep 0.1
    done
    cat "$work/$name.err" >&2
    fail "the $name dev service did not start"
}

# run_test NAME VARIABLE=VALUE...: one test program with the given environment.
run_test() {
    local name=$1
    shift
    if env -u TESSDATA_PREFIX "$@" timeout 900 wine "$tests/$name.exe" --gtest_brief=1 \
        >"$work/$name.log" 2>&1; then
        cat "$work/$name.log"
        check "$name"
    else
        cat "$work/$name.log" >&2
        fail "$name under Wine"
    fi
}

# --- language data ---------------------------------------------------------------------
altered="$work/altered.traineddata"
cp "$tessdata" "$altered"
python3 -c 'import sys; b = bytearray(open(sys.argv[1], "rb").read()); b[len(b) // 2] ^= 1; open(sys.argv[1], "wb").write(b)' "$altered"
start_dev_service dev-tessdata
dev_origin=$origin
start_dev_service altered --tessdata "$altered"
run_test language_data_service_test PELLORA_DEV_ORIGIN="$dev_origin" PELLORA_ALTERED_ORIGIN="$origin" \
    PELLORA_ALTERED_SHA256="$(sha256sum "$altered" | cut -d' ' -f1)" PELLORA_TESSDATA_FILE="$(win "$tessdata")"

# --- HTTP limits ------------------------------------------------------------------------
mkdir "$work/fixture"
python3 "$source_dir/tests/support/http_fixture.py" "$work/fixture" >"$work/fixture.out" 2>"$work/fixture.err" &
session_pids+=($!)
fixture_port=
for _ in $(seq 200); do
    if [[ "$(head -n 1 "$work/fixture.out" 2>/dev/null)" =~ ^port\ ([0-9]+)$ ]]; then
        fixture_port=${BASH_REMATCH[1]}
        break
    fi
    sleep 0.1
done
[ -n "$fixture_port" ] || { cat "$work/fixture.err" >&2; fail "the download tests' server did not start"; }
run_test http_limits_service_test PELLORA_FIXTURE_ORIGIN="http://127.0.0.1:$fixture_port" \
    PELLORA_FIXTURE_ROOT="$(win "$work/fixture")"

# --- update install --------------------------------------------------------------------
mkdir "$work/served" "$work/keys" "$work/signatures"
package="$work/served/Pellora-$new_version.msi"
build_package "$new_version" "$package"
minisign_quiet() { minisign "$@" >>"$work/minisign.log" 2>&1 </dev/null || { cat "$work/minisign.log" >&2; fail "minisign $*"; }; }
for key in trusted other; do
    minisign_quiet -G -f -W -p "$work/keys/$key.pub" -s "$work/keys/$key.sec"
    minisign_quiet -S -s "$work/keys/$key.sec" -m "$package" -x "$work/signatures/$key.minisig" \
        -t "pellora $new_version windows-x86_64"
done
# A genuine signature by the trusted key, of another package.
minisign_quiet -S -s "$work/keys/trusted.sec" -m "$build_dir/Pellora.msi" -x "$work/signatures/for_other_bytes.minisig" \
    -t "pellora $new_version windows-x86_64"
echo '{"version": "0.0.0", "platforms": {}}' >"$work/latest.json"
start_dev_service dev-update --root "$work/served" --manifest "$work/latest.json"
run_test update_install_service_test PELLORA_DEV_ORIGIN="$origin" PELLORA_MANIFEST="$(win "$work/latest.json")" \
    PELLORA_PACKAGE="$(win "$package")" PELLORA_UPDATE_VERSION="$new_version" PELLORA_KEYS="$(win "$work/keys")" \
    PELLORA_SIGNATURES="$(win "$work/signatures")" PELLORA_BUILT_EXE="$(win "$build_dir/pellora.exe")"
# The installer the update started ends by itself, and starts the new version.
timeout 300 wineserver -w || fail "msiexec did not end"
expect_one_product "$new_version"
local_win=$(wine cmd /c 'echo %LOCALAPPDATA%' 2>/dev/null | tr -d '\r')
wait_for_start "$(winepath -u "$local_win\\$(pellora_identifier "$build_dir")" 2>/dev/null)"
check "the installed version was started after the update"
echo "services test passed"
