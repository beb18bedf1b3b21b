#!/usr/bin/env bash
# Checks a folder that scripts/release made: every file there and nothing else, each
# signed for its platform and this version by the key, the checksums, the manifest's
# version, URLs and signatures, the version each package and executable states, and
# that a test release (--test-release: made with --test-key) says so and no other does.
#   release_check.sh RELEASE_DIR PUBLIC_KEY VERSION BASE_URL [--test-release]
set -euo pipefail

usage="usage: release_check.sh RELEASE_DIR PUBLIC_KEY VERSION BASE_URL [--test-release]"
[ $# -eq 4 ] || { [ $# -eq 5 ] && [ "$5" = --test-release ]; } || { echo "$usage" >&2; exit 2; }
release=$(cd "$1" && pwd) public_key=$2 version=$3 base_url=$4 test_release=${5:+yes}
fail() {
    echo "FAIL: $*" >&2
    exit 1
}
check() { echo "ok: $*"; }
for tool in minisign dpkg-deb msiinfo python3 sha256sum; do
    command -v "$tool" >/dev/null || fail "$tool is not installed (scripts/install-deps)"
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

deb="pellora_${version}_amd64.deb"
files=$(cd "$release" && ls -A | sort)
expected=$(printf '%s\n' pellora pellora.minisig "$deb" "$deb.minisig" Pellora.msi Pellora.msi.minisig \
    SHA256SUMS latest.json ${test_release:+TEST-RELEASE} | sort)
[ "$files" = "$expected" ] || fail "the release holds:"$'\n'"$files"$'\n'"expected:"$'\n'"$expected"
(cd "$release" && sha256sum --quiet -c SHA256SUMS) || fail "SHA256SUMS does not match"
[ "$(cut -d' ' -f3 "$release/SHA256SUMS" | sort)" = "$(printf '%s\n' pellora "$deb" Pellora.msi | sort)" ] ||
    fail "SHA256SUMS does not cover every package"
check "files and SHA256SUMS"

for pair in pellora:linux-x86_64 "$deb:debian-amd64" Pellora.msi:windows-x86_64; do
    file=${pair%%:*} platform=${pair##*:}
    minisign -V -q -p "$public_key" -m "$release/$file" >/dev/null || fail "$file: the signature does not hold"
    comment=$(sed -n 's/^trusted comment: //p' "$release/$file.minisig")
    [ "$comment" = "pellora $version $platform" ] || fail "$file is signed as '$comment'"
done
check "each package signed by the key as 'pellora $version <platform>'"

python3 - "$release" "$version" "$base_url" "$test_release" <<'EOF' || fail "latest.json is not what the release made"
import base64, json, sys
release, version, base, test_release = sys.argv[1:]
manifest = json.load(open(f"{release}/latest.json"))
assert manifest["version"] == version, manifest["version"]
if test_release:
    assert manifest["test_release"] is True, manifest
    assert manifest["notes"].startswith("TEST RELEASE, not for publication: "), manifest["notes"]
else:
    assert "test_release" not in manifest and "TEST" not in manifest["notes"], manifest
assert manifest["pub_date"].endswith("Z"), manifest["pub_date"]
assert set(manifest["platforms"]) == {"linux-x86_64", "windows-x86_64"}, manifest["platforms"]
for platform, name in (("linux-x86_64", "pellora"), ("windows-x86_64", "Pellora.msi")):
    entry = manifest["platforms"][platform]
    assert entry["url"] == f"{base}/{name}", entry["url"]
    signature = open(f"{release}/{name}.minisig", "rb").read()
    assert base64.b64decode(entry["signature"]) == signature, platform
EOF
check "latest.json: $version, the URLs under $base_url, the signatures"
if [ -n "$test_release" ]; then
    grep -q "TEST RELEASE, not for publication" "$release/TEST-RELEASE" || fail "TEST-RELEASE does not say what it is"
    grep -qxF "$(sed -n 2p "$public_key")" "$release/TEST-RELEASE" || fail "TEST-RELEASE does not name the key"
    check "marked as a test release: TEST-RELEASE (with the key) and latest.json"
fi

[ "$(dpkg-deb -f "$release/$deb" Version)" = "$version" ] || fail "the .deb is version $(dpkg-deb -f "$release/$deb" Version)"
dpkg-deb -x "$release/$deb" "$work/deb"
for executable in "$release/pellora" "$work/deb/usr/bin/pellora"; do
    said=$(env -u DISPLAY "$executable" --version | sed -n 1p)
    [ "$said" = "Pellora $version" ] || fail "$executable says '$said'"
done
msi_property() { msiinfo export "$release/Pellora.msi" Property | tr -d '\r' | awk -F'\t' -v key="$1" '$1 == key {print $2}'; }
[ "$(msi_property ProductVersion)" = "$version" ] || fail "Pellora.msi is version $(msi_property ProductVersion)"
check "the executable, the .deb's executable and Pellora.msi are $version"
echo "release check passed: $release"
