# Shared by the README's commands: install what is missing, find Wine, give the
# build its own Wine prefix, and make sure there is a display and one
# wineserver for the whole run.
set -euo pipefail

ROOT_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD_DIR=${BUILD_DIR:-$ROOT_DIR/build}
PACKAGES=(g++-mingw-w64-x86-64-posix wine64 xvfb googletest cmake make)
# The builds as they ship: 32-bit, the second compiler, the release checks,
# the installer packages and their signatures.
RELEASE_PACKAGES=(g++-mingw-w64-i686-posix clang lld python3 wixl msitools osslsigncode)
PACKAGE_DIR=$BUILD_DIR/packages
# Where ccache is installed (a developer's machine; CI has none), builds of
# several checkouts share its cache.
LAUNCHER=()
if command -v ccache >/dev/null 2>&1; then
  export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$(dirname "$ROOT_DIR")}
  LAUNCHER=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
  # Without these ccache compiles every file that uses a precompiled header
  # and caches none of them.
  export CCACHE_SLOPPINESS=${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}
fi

# install_missing [more packages...]: PACKAGES and those given.
install_missing() {
  local missing=()
  for pkg in "${PACKAGES[@]}" "$@"; do
    dpkg -s "$pkg" >/dev/null 2>&1 || missing+=("$pkg")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo=sudo
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
  fi
}

find_wine() {
  WINE64=$(command -v wine64 || true)
  for candidate in /usr/lib/wine/wine64 /usr/lib/x86_64-linux-gnu/wine/wine64; do
    [ -n "$WINE64" ] || { [ -x "$candidate" ] && WINE64=$candidate; } || true
  done
  [ -n "$WINE64" ] || { echo "wine64 not found" >&2; exit 1; }
  WINESERVER=$(dirname "$WINE64")/wineserver
  [ -x "$WINESERVER" ] || WINESERVER=$(command -v wineserver)
  export WINE64 WINESERVER
}

# End-to-end cases run on QUELVO_WINE_SLOTS Wine prefixes at once, each with
# its own wineserver and display, so that two cases never see each other's
# program, mutex, pipes, registry or windows (see docs/testing.md). Slot 0 is
# WINEPREFIX, slot N is WINEPREFIX-N.
WINE_SLOTS=${QUELVO_WINE_SLOTS:-2}
if ! [[ $WINE_SLOTS =~ ^[1-9][0-9]*$ ]]; then
  echo "QUELVO_WINE_SLOTS must be a whole number of at least 1" >&2
  exit 1
fi

slot_prefix() {
  if [ "$1" = 0 ]; then echo "$WINEPREFIX"; else echo "$WINEPREFIX-$1"; fi
}

XVFB_PIDS=()
# start_xvfb: a private virtual display on a free number, in XVFB_DISPLAY.
start_xvfb() {
  local n
  for n in $(seq 90 160); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] || break
  done
  Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
  XVFB_PIDS+=($!)
  for _ in $(seq 1 50); do
    [ -e "/tmp/.X11-unix/X$n" ] && break
    sleep 0.1
  done
  XVFB_DISPLAY=":$n"
}

# Slot 0 uses DISPLAY, or a private display where there is none; every other
# slot has a private display, since windows of two servers on one display
# take the focus from each other.
start_display() {
  if [ -z "${DISPLAY:-}" ]; then
    start_xvfb
    export DISPLAY=$XVFB_DISPLAY
    HEADLESS=1
  else
    HEADLESS=0
  fi
  export HEADLESS
  local displays=$DISPLAY slot
  for ((slot = 1; slot < WINE_SLOTS; slot++)); do
    start_xvfb
    displays+=" $XVFB_DISPLAY"
  done
  # cmake/run-under-wine.sh gives each case its slot's display.
  export QUELVO_WINE_SLOT_DISPLAYS=$displays
}

# prepare_prefix <managed Y|N> <no crash handler 0|1>: WINEPREFIX made,
# its server up and its desktop held, on DISPLAY.
prepare_prefix() {
  local managed=$1 no_crash_handler=$2
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    mkdir -p "$WINEPREFIX"
    "$WINE64" wineboot -i >/dev/null 2>&1 </dev/null || true
  fi
  # A persistent server keeps every test program's start-up short.
  "$WINESERVER" -p >/dev/null 2>&1 </dev/null || true
  # The first program on a fresh server starts Wine's background services, which
  # inherit its output; started here, they hold no pipe that ctest waits on.
  "$WINE64" wineboot >/dev/null 2>&1 </dev/null || true
  # On a virtual display there is no window manager, and Wine waits about 2 s
  # for one at every window close unless its windows are unmanaged.
  "$WINE64" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d "$managed" /f \
    >/dev/null 2>&1 </dev/null || true
  # In the build's own prefixes a program that crashes ends at once with a
  # failing exit code (0xC0000005 shows as 5). With a debugger entry Wine
  # starts winedbg, whose crash dialog holds the program until ctest's limit;
  # without the entry it starts winedbg anyway, and an empty one starts none.
  # (winedbg without its dialog would end the program with exit code 0.)
  if [ "$no_crash_handler" = 1 ]; then
    "$WINE64" reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' /v Debugger \
      /d "" /f >/dev/null 2>&1 </dev/null || true
  fi
  # Wine closes its desktop process seconds after the last program that used
  # it, and the next window starts it anew with that program's output, which
  # ctest then waits on for minutes. A keeper with no output holds it up.
  local keeper="$BUILD_DIR/bin/DesktopKeeper.exe"
  if [ -f "$keeper" ]; then
    "$WINE64" "$keeper" </dev/null >/dev/null 2>&1 &
  fi
}

# Every slot's prefix prepared. A prefix given in WINEPREFIX keeps its crash
# handler; the slot prefixes beside it are the build's own.
start_wine() {
  local own_prefix=0
  [ -n "${WINEPREFIX:-}" ] || own_prefix=1
  export WINEPREFIX=${WINEPREFIX:-$BUILD_DIR/wineprefix}
  export WINEDEBUG=${WINEDEBUG:--all}
  # No .NET or web engine prompts, and no menu entries on this machine's own
  # desktop for what a test installs.
  export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml,winemenubuilder.exe=}
  local displays slot managed no_crash_handler
  read -r -a displays <<<"${QUELVO_WINE_SLOT_DISPLAYS:-${DISPLAY:-}}"
  for ((slot = 0; slot < WINE_SLOTS; slot++)); do
    managed=N
    [ "$slot" = 0 ] && [ "${HEADLESS:-0}" != 1 ] && managed=Y
    no_crash_handler=1
    [ "$slot" = 0 ] && no_crash_handler=$own_prefix
    (
      export WINEPREFIX DISPLAY
      WINEPREFIX=$(slot_prefix "$slot")
      DISPLAY=${displays[$slot]:-${DISPLAY:-}}
      prepare_prefix "$managed" "$no_crash_handler"
    )
  done
}

stop_all() {
  local slot pid
  if [ -n "${WINESERVER:-}" ] && [ -n "${WINEPREFIX:-}" ]; then
    for ((slot = 0; slot < WINE_SLOTS; slot++)); do
      WINEPREFIX=$(slot_prefix "$slot") "$WINESERVER" -k >/dev/null 2>&1 || true
    done
  fi
  for pid in "${XVFB_PIDS[@]}"; do
    kill "$pid" >/dev/null 2>&1 || true
  done
}

# configure_and_build [targets...]: the 64-bit tree; only the targets given,
# or everything.
configure_and_build() {
  local start=$SECONDS targets=()
  [ $# -eq 0 ] || targets=(--target "$@")
  cmake -S "$ROOT_DIR" -B "$BUILD_DIR" \
    -DCMAKE_TOOLCHAIN_FILE="$ROOT_DIR/cmake/mingw-w64-x86_64.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DQUELVO_WINE_SLOTS="$WINE_SLOTS" "${LAUNCHER[@]}" >/dev/null
  cmake --build "$BUILD_DIR" -j "$(nproc)" "${targets[@]}"
  echo "Built $BUILD_DIR in $((SECONDS - start)) s"
}

# build_other <folder> <toolchain file> [cmake options...]: one more build,
# into $BUILD_DIR/<folder>, with its time.
build_other() {
  local folder=$1 toolchain=$2 start=$SECONDS
  shift 2
  cmake -S "$ROOT_DIR" -B "$BUILD_DIR/$folder" \
    -DCMAKE_TOOLCHAIN_FILE="$ROOT_DIR/cmake/$toolchain" \
    -DCMAKE_BUILD_TYPE=Release "${LAUNCHER[@]}" "$@" >/dev/null
  cmake --build "$BUILD_DIR/$folder" -j "$(nproc)"
  echo "Built $BUILD_DIR/$folder in $((SECONDS - start)) s"
}

# The 32-bit program and stand-ins; its tests could not run here anyway. It
# parses every header in every file, so a file that relies on the other
# builds' precompiled headers for an include of its own fails here.
build_i686() {
  build_other i686 mingw-w64-i686.cmake -DQUELVO_BUILD_TESTS=OFF -DCMAKE_DISABLE_PRECOMPILE_HEADERS=ON
}

# Only its unit cases run, so its end-to-end programs are not compiled.
build_clang() { build_other clang clang-mingw-w64-x86_64.cmake -DQUELVO_END_TO_END_TESTS=OFF; }

# The version a build was configured with, from its cache.
project_version() {
  sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$1/CMakeCache.txt"
}

# The password of QUELVO_SIGN_PFX, from QUELVO_SIGN_PASSWORD_FILE (its first
# line) or else QUELVO_SIGN_PASSWORD, written to standard output.
sign_password() {
  if [ -n "${QUELVO_SIGN_PASSWORD_FILE:-}" ]; then
    local password
    IFS= read -r password <"$QUELVO_SIGN_PASSWORD_FILE" || [ -n "$password" ]
    printf '%s' "${password%$'\r'}"
  else
    printf '%s' "${QUELVO_SIGN_PASSWORD:-}"
  fi
}

# check_signing: a release that must be signed (QUELVO_SIGN_REQUIRED=1) has a
# certificate; false, with a word on standard error, when it has none.
check_signing() {
  if [ "${QUELVO_SIGN_REQUIRED:-0}" = 1 ] && [ -z "${QUELVO_SIGN_PFX:-}" ]; then
    echo "QUELVO_SIGN_REQUIRED=1, but QUELVO_SIGN_PFX names no certificate" >&2
    return 1
  fi
}

# verify_signed <file>: the file carries a valid signature by the leaf
# certificate of QUELVO_SIGN_PFX, which chains to that file's own
# certificates or to the system's roots.
verify_signed() {
  local file=$1 work hash
  work=$(mktemp -d)
  openssl pkcs12 -in "$QUELVO_SIGN_PFX" -nokeys -passin file:<(sign_password) \
    -out "$work/chain.pem" 2>/dev/null &&
    openssl pkcs12 -in "$QUELVO_SIGN_PFX" -nokeys -clcerts -passin file:<(sign_password) \
      2>/dev/null | openssl x509 -outform DER -out "$work/leaf.der" &&
    hash=$(sha256sum "$work/leaf.der" | cut -d' ' -f1) &&
    { cat "$work/chain.pem"; cat /etc/ssl/certs/ca-certificates.crt 2>/dev/null || true; } \
      >"$work/trusted.pem" &&
    osslsigncode verify -CAfile "$work/trusted.pem" -TSA-CAfile "$work/trusted.pem" \
      -require-leaf-hash "sha256:$hash" -ignore-cdp -in "$file" >/dev/null 2>&1
  local verified=$?
  rm -rf "$work"
  return $verified
}

# sign_file <unsigned file> <file>: an Authenticode signature (SHA-256) by the
# certificate in QUELVO_SIGN_PFX, time-stamped by QUELVO_SIGN_TIMESTAMP when
# that names a server, and checked; only a signed and checked file reaches
# <file> (the two may be the same file). Without a certificate the file is
# moved there unsigned, unless QUELVO_SIGN_REQUIRED=1. The password goes
# through a pipe, never onto a command line that others can list. False, with
# nothing at <file> but what was there, when signing or its check fails.
sign_file() {
  local unsigned=$1 file=$2 timestamp=()
  local signing=$file.signing
  if [ -z "${QUELVO_SIGN_PFX:-}" ]; then
    check_signing || return 1
    [ "$unsigned" = "$file" ] || mv "$unsigned" "$file"
    return 0
  fi
  [ -z "${QUELVO_SIGN_TIMESTAMP:-}" ] || timestamp=(-ts "$QUELVO_SIGN_TIMESTAMP")
  rm -f "$signing"
  if ! osslsigncode sign -pkcs12 "$QUELVO_SIGN_PFX" -readpass <(sign_password) \
    -h sha256 -n Quelvo "${timestamp[@]}" -in "$unsigned" -out "$signing" >/dev/null; then
    rm -f "$signing"
    echo "signing $file failed" >&2
    return 1
  fi
  if ! verify_signed "$signing"; then
    rm -f "$signing"
    echo "the signature of $file does not verify" >&2
    return 1
  fi
  [ "$unsigned" = "$file" ] || rm -f "$unsigned"
  mv "$signing" "$file"
}

# make_msi <build folder> <stage folder> <x64|x86> <version> <output .msi>:
# the Windows Installer package of the staged files, from msi/Quelvo.wxs.
make_msi() {
  local build=$1 stage=$2 arch=$3 version=$4 out=$5
  local work=$build/msi win64=no
  [ "$arch" = x64 ] && win64=yes
  rm -rf "$work"
  mkdir -p "$work"
  # Every staged file but the three that msi/Quelvo.wxs lists itself (the
  # program with its shortcut, the guide with its short name, lang.ini from
  # the table of the language chosen), in a fixed order.
  (cd "$stage" && find . -type f ! -path ./Quelvo.exe ! -path ./UserGuide.txt ! -path ./lang.ini |
    LC_ALL=C sort) |
    wixl-heat -p ./ --var var.Stage --directory-ref INSTALLDIR --component-group TextFiles \
      --win64 >"$work/TextFiles.wxs"
  # wixl takes source paths relative to its current folder only.
  (cd "$work" && wixl -a "$arch" -I "$build/generated" -D Version="$version" -D Win64=$win64 \
    -D Stage="$(realpath --relative-to=. "$stage")" \
    -D Icon="$(realpath --relative-to=. "$ROOT_DIR/app/res/quelvo.ico")" \
    -o "$out" "$ROOT_DIR/msi/Quelvo.wxs" TextFiles.wxs)
  # The component conditions, which wixl does not write.
  local query
  while IFS= read -r query; do
    case $query in "" | --*) continue ;; esac
    msibuild "$out" -q "$query"
  done <"$ROOT_DIR/msi/TextTables.sql"
}

# package_width <build folder> <zip suffix> <msi arch>: stages the build's
# install rules stripped, signs the program (after stripping, which would
# break the signature), and makes the ZIP and the signed package from that
# one copy.
package_width() {
  local build=$1 suffix=$2 arch=$3 version stage=$1/stage
  version=$(project_version "$build")
  rm -rf "$stage"
  cmake --install "$build" --prefix "$stage" --strip >/dev/null
  sign_file "$stage/Quelvo.exe" "$stage/Quelvo.exe"
  (cd "$stage" && cmake -E tar cf "$PACKAGE_DIR/Quelvo-$version-$suffix.zip" --format=zip -- *)
  # Made beside the build and moved into the packages' folder only once signed.
  local unsigned=$build/unsigned/Quelvo-$version-$arch.msi
  mkdir -p "$build/unsigned"
  make_msi "$build" "$stage" "$arch" "$version" "$unsigned"
  sign_file "$unsigned" "$PACKAGE_DIR/Quelvo-$version-$arch.msi"
}

# Into $PACKAGE_DIR, per width: a ZIP and a Windows Installer package.
make_packages() {
  check_signing
  rm -rf "$PACKAGE_DIR"
  mkdir -p "$PACKAGE_DIR"
  if [ -n "${QUELVO_SIGN_PFX:-}" ]; then
    echo "Signing with $QUELVO_SIGN_PFX"
  else
    echo "No certificate in QUELVO_SIGN_PFX: the packages and the program are not signed"
  fi
  package_width "$BUILD_DIR/i686" win32 x86
  package_width "$BUILD_DIR" win64 x64
}
