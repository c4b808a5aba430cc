#!/usr/bin/env bash
# Installs what is missing, cross-builds everything and runs every test under
# Wine. Also builds the 32-bit program (compiled and linked only: this machine
# cannot run 32-bit code) and a Clang build, whose unit tests run too, checks
# the width of every built file and makes and checks the release packages.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
install_missing "${RELEASE_PACKAGES[@]}" openssl
find_wine
configure_and_build
build_i686
build_clang

check=$ROOT_DIR/scripts/check-release.py
python3 "$check" widths 64 "$BUILD_DIR/bin" "$BUILD_DIR/clang/bin"
python3 "$check" widths 32 "$BUILD_DIR/i686/bin"
# The program finds the library's calls by their plain names, in either width.
for bin in "$BUILD_DIR/bin" "$BUILD_DIR/i686/bin" "$BUILD_DIR/clang/bin"; do
  python3 "$check" exports "$bin/ZumelUSB.dll" open_dev open_file
  python3 "$check" exports "$bin/stand-ins/ZumelUSB-no-open_dev/ZumelUSB.dll" open_file
  python3 "$check" exports "$bin/stand-ins/ZumelUSB-no-open_file/ZumelUSB.dll" open_dev
done
# The check must tell the widths apart, or it proves nothing.
if python3 "$check" widths 32 "$BUILD_DIR/bin/Quelvo.exe" 2>/dev/null; then
  echo "check-release.py took a 64-bit program for a 32-bit one" >&2
  exit 1
fi
# The packages signed as a release is, by a throwaway code-signing
# certificate; the check proves each signature is that certificate's.
signing=$BUILD_DIR/test-signing
rm -rf "$signing"
mkdir -p "$signing"
openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=Quelvo test signing" \
  -addext extendedKeyUsage=codeSigning -addext keyUsage=digitalSignature \
  -keyout "$signing/key.pem" -out "$signing/cert.pem" 2>/dev/null
QUELVO_SIGN_PASSWORD=$(openssl rand -hex 16)
export QUELVO_SIGN_PASSWORD QUELVO_SIGN_PFX=$signing/cert.pfx
openssl pkcs12 -export -inkey "$signing/key.pem" -in "$signing/cert.pem" \
  -out "$QUELVO_SIGN_PFX" -passout env:QUELVO_SIGN_PASSWORD
make_packages
python3 "$check" packages "$PACKAGE_DIR"
python3 "$check" signatures "$PACKAGE_DIR" "$signing/cert.pem"
# For the upgrade test: the same package a version later, and that one
# built again (a new ProductCode for the same version).
IFS=. read -r major minor patch <<<"$(project_version "$BUILD_DIR")"
rm -rf "$BUILD_DIR/msi-test"
mkdir -p "$BUILD_DIR/msi-test"
for name in newer newer-rebuilt; do
  make_msi "$BUILD_DIR" "$BUILD_DIR/stage" x64 "$major.$minor.$((patch + 1))" \
    "$BUILD_DIR/msi-test/Quelvo-$name-x64.msi"
done

trap stop_all EXIT
start_display
start_wine
status=0
echo "Unit tests of the Clang build:"
(cd "$BUILD_DIR/clang" && ctest --output-on-failure --timeout 600 -j "${TEST_JOBS:-2}" -L unit "$@") ||
  status=$?
cd "$BUILD_DIR"
ctest --output-on-failure --timeout 600 -j "${TEST_JOBS:-2}" "$@" || status=$?
exit $status
