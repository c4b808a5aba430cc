#!/usr/bin/env bash
# The developer's loop: builds the 64-bit tree only and runs the tests that
# match the ctest arguments given (for example `-R Unattended`), without the
# 32-bit and Clang builds and the packages that scripts/test.sh adds.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
install_missing
find_wine
configure_and_build
trap stop_all EXIT
start_display
start_wine
cd "$BUILD_DIR"
ctest --output-on-failure --timeout 600 -j "${TEST_JOBS:-2}" "$@"
