#!/usr/bin/env bash
# The Windows build's engine reads the OCR images of tests/data/ocr_images exactly as
# the Linux build's does, text and confidence:
#   ocr_parity_test.sh BUILD_MINGW_DIR NATIVE_BUILD_DIR
# The images are a sample of the accuracy corpus (bench/recognition_accuracy.cpp
# --sample-images), as the scan worker hands them to the engine.
set -euo pipefail

usage="usage: ocr_parity_test.sh BUILD_MINGW_DIR NATIVE_BUILD_DIR"
build_dir=$(cd "${1:?$usage}" && pwd)
native_dir=$(cd "${2:?$usage}" && pwd)
images=$(cd "$(dirname "$0")/../data/ocr_images" && pwd)
# shellcheck source=tests/wine/wine_session.sh
source "$(dirname "$0")/wine_session.sh"

tessdata=/usr/share/tesseract-ocr/5/tessdata
for file in "$build_dir/tests/tools/ocr_read.exe" "$native_dir/tools/ocr_read" \
    "$tessdata/eng.traineddata"; do
    [ -f "$file" ] || fail "$file is missing"
done
start_wine_session

cd "$images"
files=(*.pbm)
[ "${#files[@]}" -ge 10 ] || fail "only ${#files[@]} images in $images"
"$native_dir/tools/ocr_read" "$tessdata" "${files[@]}" >"$work/linux.jsonl"
wine "$build_dir/tests/tools/ocr_read.exe" "$(winepath -w "$tessdata")" "${files[@]}" |
    tr -d '\r' >"$work/windows.jsonl"
[ "$(wc -l <"$work/linux.jsonl")" -eq "${#files[@]}" ] || fail "the Linux build read no answer for some images"
diff -u "$work/linux.jsonl" "$work/windows.jsonl" ||
    fail "the Windows build's engine reads these images otherwise than the Linux build's"
check "${#files[@]} images: the same text and confidence from both builds' engines"
