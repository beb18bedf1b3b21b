#!/usr/bin/env bash
# Makes the Windows Installer package with wixl from packaging/pellora.wxs:
#   make_msi.sh OUT.msi VERSION BUILD_DIR HELP_LINK
# BUILD_DIR holds pellora.exe and packaging/{pellora.ico,LICENSE.txt,THIRD-PARTY-NOTICES.txt}.
# wixl leaves the File table's version of pellora.exe empty, and Windows Installer
# takes an unversioned file for older than any versioned copy on disk, so a repair
# would keep a damaged one: the version is recorded afterwards (and the file hash,
# which is only for unversioned files, dropped).
set -euo pipefail

[ $# -eq 4 ] || { echo "usage: $0 OUT.msi VERSION BUILD_DIR HELP_LINK" >&2; exit 2; }
out=$1 version=$2 build_dir=$3 help_link=$4
wxs="$(cd "$(dirname "$0")/.." && pwd)/pellora.wxs"
[[ "$version" =~ ^[0-9]+\.[0-9]+\.[0-9]+$ ]] || { echo "$0: '$version' is not MAJOR.MINOR.PATCH" >&2; exit 2; }
case "$out" in /*) ;; *) out="$(pwd)/$out" ;; esac

# What Add/Remove Programs shows as the size: the installed files, in KiB rounded up.
bytes=0
for file in pellora.exe packaging/LICENSE.txt packaging/THIRD-PARTY-NOTICES.txt; do
    bytes=$((bytes + $(stat -c %s "$build_dir/$file")))
done
size_kib=$(((bytes + 1023) / 1024))

rm -f "$out"
# wixl refuses absolute source paths: it takes them relative to its working directory.
(cd "$build_dir" && wixl --arch x64 -D "Version=$version" -D Exe=pellora.exe -D Icon=packaging/pellora.ico \
    -D License=packaging/LICENSE.txt -D Notices=packaging/THIRD-PARTY-NOTICES.txt -D "HelpLink=$help_link" \
    -D "SizeKiB=$size_kib" \
    -o "$out.part" "$wxs")
msibuild "$out.part" -q "UPDATE \`File\` SET \`Version\` = '$version.0' WHERE \`File\` = 'pellora.exe'" \
    -q "DELETE FROM \`MsiFileHash\` WHERE \`File_\` = 'pellora.exe'"
mv "$out.part" "$out"
