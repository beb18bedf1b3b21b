#!/usr/bin/env bash
# Recognition timings of the Windows build under Wine beside the native ones, one run:
#   bench/wine_recognition.sh BUILD_MINGW_DIR NATIVE_BUILD_DIR
# First both builds' engines read the same OCR images (tests/data/ocr_images), the
# figures side by side: the engine's own speed, nothing else in the way. Then the
# Win32 fixture game paints one tooltip under the pointer on a private X server and
# the Windows bench times the stages of a scan through GDI and the engine there.
set -euo pipefail

usage="usage: wine_recognition.sh BUILD_MINGW_DIR NATIVE_BUILD_DIR"
build_dir=$(cd "${1:?$usage}" && pwd)
native_dir=$(cd "${2:?$usage}" && pwd)
source_dir=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=tests/wine/wine_session.sh
source "$source_dir/tests/wine/wine_session.sh"

name="Kalashnikov AK-74N 5.45x39 assault rifle"
tessdata=/usr/share/tesseract-ocr/5/tessdata
for file in "$build_dir/bench/recognition_bench_windows.exe" "$build_dir/tests/tools/ocr_read.exe" \
    "$native_dir/bench/recognition_bench" "$native_dir/tools/ocr_read" \
    "$native_dir/tools/xinput_driver" "$native_dir/tools/name_images" "$tessdata/eng.traineddata"; do
    [ -f "$file" ] || fail "$file is missing"
done
start_wine_session

echo "== the engine alone, the same images, 20 readings of each (median per image, summed) =="
(
    cd "$source_dir/tests/data/ocr_images"
    images=(*.pbm)
    "$native_dir/tools/ocr_read" "$tessdata" --repeat 20 "${images[@]}" 2>"$work/linux.times" >/dev/null
    wine "$build_dir/tests/tools/ocr_read.exe" "$(winepath -w "$tessdata")" --repeat 20 "${images[@]}" \
        2>"$work/windows.times" >/dev/null
)
linux_ms=$(awk '/^time all/ { print $(NF - 1) }' "$work/linux.times")
windows_ms=$(awk '/^time all/ { print $(NF - 1) }' "$work/windows.times" | tr -d '\r')
awk -v l="$linux_ms" -v w="$windows_ms" 'BEGIN {
    printf "Linux build   %9.1f ms\nWindows build %9.1f ms under Wine: %.2f x the Linux build (goal: 1.3 x or less)\n", l, w, w / l
}'

items="$source_dir/tests/data/item_names.txt"
"$native_dir/tools/name_images" --items "$items" --out "$work/names"
: >"$work/game.out"
wine "$build_dir/tests/tools/EscapeFromTarkov.exe" --items "$(winepath -w "$items")" \
    --name-images "$(winepath -w "$work/names")" >"$work/game.out" 2>"$work/game.err" &
# A Windows console program ends its lines with CR LF.
game_lines() { tr -d '\r' <"$work/game.out"; }
for _ in $(seq 600); do
    game_lines | grep -qx ready && break
    sleep 0.1
done
game_lines | grep -qx ready || { cat "$work/game.err" >&2; fail "the fixture game did not start"; }
read -r _ _ x y w h _ < <(game_lines | grep -x "cell [0-9 ]* $name")
"$native_dir/tools/xinput_driver" move $((x + w / 2)) $((y + h / 2))
for _ in $(seq 100); do
    game_lines | grep -q "^tooltip .* $name\$" && break
    sleep 0.1
done

echo "== Windows build under Wine (Xvfb 1024x768, Win32 fixture game) =="
wine "$build_dir/bench/recognition_bench_windows.exe" "$(winepath -w "$tessdata")" "$name"
echo "== native build (Xvfb 1280x1024, X11 fixture game) =="
"$native_dir/bench/recognition_bench" | grep -A1 -E "^(Recognition|capture|detection, tooltip|preprocessing|whole scan)"
