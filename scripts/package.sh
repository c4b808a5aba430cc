#!/usr/bin/env bash
# Installs what is missing, builds the program for 32-bit and 64-bit Windows
# and makes one release ZIP per width with CPack; prints their paths and
# contents.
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
