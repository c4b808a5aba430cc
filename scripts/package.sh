#!/usr/bin/env bash
# Installs what is missing, builds the program for 32-bit and 64-bit Windows
# and makes, per width, a release ZIP and a Windows Installer package; prints
# their paths and contents. Given a code-signing certificate (QUELVO_SIGN_PFX,
# QUELVO_SIGN_PASSWORD, optionally QUELVO_SIGN_TIMESTAMP), it signs the program
# and the packages; without one it says that they are unsigned.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
install_missing "${RELEASE_PACKAGES[@]}"
configure_and_build
build_i686
make_packages
python3 "$ROOT_DIR/scripts/check-release.py" packages "$PACKAGE_DIR"
for zip in "$PACKAGE_DIR"/*.zip; do
  echo "$zip"
  python3 -m zipfile -l "$zip"
done
for msi in "$PACKAGE_DIR"/*.msi; do
  echo "$msi"
  msiextract -l "$msi"
done
