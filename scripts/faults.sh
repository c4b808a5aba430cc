#!/usr/bin/env bash
# Runs the fault campaign alone (it also runs within scripts/test.sh) on the
# 64-bit build and prints its report table, assembled from the rows each case
# wrote. Extra arguments go to ctest. UNPLUG_CASES (90; at most 99) sets how
# many seeded unplug offsets the long form runs. Then the randomized campaign
# runs a longer range of seeds, QUELVO_CAMPAIGN_SEEDS=FIRST-LAST (100-199
# unless set), each printing its draw and its end.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
# The report table is assembled by a small Python script.
install_missing python3
find_wine
configure_and_build
trap stop_all EXIT
start_display
start_wine
rm -rf "$BUILD_DIR/fault-campaign"
status=0
(cd "$BUILD_DIR" && ctest --output-on-failure --timeout 600 -j "${TEST_JOBS:-2}" -R 'Fault[A-Z]' "$@") ||
  status=$?
# The long form of the seeded unplug campaign: the offsets past the suite's
# 30, run by the test program itself (ctest keeps the list of cases it found
# for the suite's run).
UNPLUG_CASES=${UNPLUG_CASES:-90}
(cd "$BUILD_DIR/bin" &&
  QUELVO_UNPLUG_CASES=$UNPLUG_CASES "$WINE64" fault_tests.exe \
    --gtest_filter='Seeded/FaultUnplug.*/3?_*:Seeded/FaultUnplug.*/4?_*:Seeded/FaultUnplug.*/5?_*:Seeded/FaultUnplug.*/6?_*:Seeded/FaultUnplug.*/7?_*:Seeded/FaultUnplug.*/8?_*:Seeded/FaultUnplug.*/9?_*') || status=$?
python3 "$ROOT_DIR/tests/faults/campaign_table.py" "$BUILD_DIR/fault-campaign" || status=$?
# The seeds are read when the program starts, so the range runs in one go.
(cd "$BUILD_DIR/bin" &&
  QUELVO_CAMPAIGN_SEEDS=${QUELVO_CAMPAIGN_SEEDS:-100-199} "$WINE64" fault_tests.exe \
    --gtest_filter='Seeds/RandomFaultCampaign.*' </dev/null) || status=$?
exit $status
