#!/usr/bin/env bash
# Installs what is missing, builds, and does the tool's main job: updates the
# emulated device from a demo folder of four update files. With a display
# (DISPLAY set) the dialog is yours to use; without one, the update button is
# pressed for you on a virtual display and pictures land in build/demo/.
# Either way, what the device received is checked against the files. On the
# virtual display a picture of the dialog in Japanese follows.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
# A font with Japanese and Korean letters, for the Japanese picture.
install_missing fonts-noto-cjk
find_wine
# The main job's pieces only: the program, the stand-ins for the device, its
# library and the installer, the two demo programs and the display keeper.
configure_and_build Quelvo ZumelUSB Prossel DeviceEmulator DemoFiles QuelvoDemo DesktopKeeper
trap 'stop_emulator; stop_all' EXIT
start_display
start_wine

DEMO_DIR=$BUILD_DIR/demo
FILES_DIR=$DEMO_DIR/files
CAPTURE=$DEMO_DIR/capture.bin
EXPECTED=$DEMO_DIR/expected.bin
EMULATOR_PID=""

windows_path() { local p=$1; echo "Z:${p//\//\\}"; }

stop_emulator() {
  if [ -n "$EMULATOR_PID" ]; then
    kill "$EMULATOR_PID" >/dev/null 2>&1 || true
    wait "$EMULATOR_PID" 2>/dev/null || true
    EMULATOR_PID=""
  fi
}

start_emulator() {
  export QUELVO_DEVICE="QuelvoDemo-$$"
  # The emulator is USB-like: each write completes once the device has read it.
  "$WINE64" "$BUILD_DIR/bin/DeviceEmulator.exe" --name "$QUELVO_DEVICE" \
    --capture "$(windows_path "$CAPTURE")" >"$DEMO_DIR/emulator.log" 2>&1 &
  EMULATOR_PID=$!
  for _ in $(seq 1 100); do
    grep -q '^ready' "$DEMO_DIR/emulator.log" 2>/dev/null && return 0
    sleep 0.1
  done
  echo "The device emulator did not start:" >&2
  cat "$DEMO_DIR/emulator.log" >&2
  exit 1
}

# Wine has none of the Windows fonts for Japanese and Korean: for the
# Japanese picture their names lead to the Noto CJK fonts, as the fonts
# themselves would on Windows, and afterwards to nothing again.
CJK_FONT_KEY='HKCU\Software\Wine\Fonts\Replacements'
DPI_KEY='HKCU\Control Panel\Desktop'
CJK_FONTS=("MS UI Gothic=Noto Sans CJK JP" "MS Gothic=Noto Sans CJK JP"
  "Gulim=Noto Sans CJK KR" "Malgun Gothic=Noto Sans CJK KR")
cjk_font_names() {
  local entry
  for entry in "${CJK_FONTS[@]}"; do
    if [ "$1" = on ]; then
      "$WINE64" reg add "$CJK_FONT_KEY" /v "${entry%%=*}" /d "${entry#*=}" /f >/dev/null 2>&1 </dev/null
    else
      "$WINE64" reg delete "$CJK_FONT_KEY" /v "${entry%%=*}" /f >/dev/null 2>&1 </dev/null || true
    fi
  done
}

# DemoFiles.exe wrote beside the files what the device must receive for them.
check_capture() {
  sleep 0.2  # the emulator writes its capture out every 20 ms
  if cmp -s "$EXPECTED" "$CAPTURE"; then
    echo "The device received every file whole and in order ($(stat -c %s "$CAPTURE") bytes)."
  else
    echo "The device did not receive the files as they are: see $CAPTURE and $EXPECTED." >&2
    return 1
  fi
}

rm -rf "$DEMO_DIR"
mkdir -p "$FILES_DIR"
"$WINE64" "$BUILD_DIR/bin/DemoFiles.exe" "$(windows_path "$FILES_DIR")" \
  "$(windows_path "$EXPECTED")"
start_emulator
echo "Demo folder: $FILES_DIR"

if [ "$HEADLESS" = 1 ]; then
  "$WINE64" "$BUILD_DIR/bin/QuelvoDemo.exe" "$(windows_path "$FILES_DIR")" \
    "$(windows_path "$DEMO_DIR")" --update
  cjk_font_names on
  "$WINE64" "$BUILD_DIR/bin/QuelvoDemo.exe" "$(windows_path "$FILES_DIR")" \
    "$(windows_path "$DEMO_DIR")" --lang "$(windows_path "$BUILD_DIR/bin/lang/ja/lang.ini")" \
    dialog-ja.png
  cjk_font_names off
  # The English dialog at 96 and 144 DPI: Wine takes the resolution from
  # LogPixels when a program starts; the value goes again afterwards.
  for dpi in 96 144; do
    "$WINE64" reg add "$DPI_KEY" /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1 </dev/null
    "$WINE64" "$BUILD_DIR/bin/QuelvoDemo.exe" "$(windows_path "$FILES_DIR")" \
      "$(windows_path "$DEMO_DIR")" --lang "$(windows_path "$BUILD_DIR/bin/lang.ini")" \
      "dialog-${dpi}dpi.png"
  done
  "$WINE64" reg delete "$DPI_KEY" /v LogPixels /f >/dev/null 2>&1 </dev/null || true
else
  echo "Press the update button in the dialog, then close it."
  (cd "$FILES_DIR" && "$WINE64" "$BUILD_DIR/bin/Quelvo.exe")
fi
check_capture
