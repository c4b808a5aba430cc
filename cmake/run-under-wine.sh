#!/usr/bin/env bash
# ctest's way of running a built Windows program: run-under-wine.sh WINE64
# PROGRAM [ARGUMENTS...]. On a busy machine a program under Wine now and then
# ends with a failing exit code before printing one byte, where a rerun
# passes. Such a start is tried once more. A program that printed anything
# has run, and its result stands; every test program prints as it starts.
wine=$1
shift
# A case that ctest gave a "wine" slot (CTEST_RESOURCE_GROUP_0_WINE is
# "id:N,slots:1") runs on that slot's prefix, server and display, which
# scripts/common.sh prepared: slot 0 is WINEPREFIX itself, slot N is
# WINEPREFIX-N, its display the Nth of QUELVO_WINE_SLOT_DISPLAYS. Anything
# else, and everything where no script prepared the slots, runs on WINEPREFIX.
read -r -a displays <<<"${QUELVO_WINE_SLOT_DISPLAYS:-}"
if [ -n "${WINEPREFIX:-}" ] && [[ ${CTEST_RESOURCE_GROUP_0_WINE:-} =~ ^id:([0-9]+), ]] &&
  [ -n "${displays[${BASH_REMATCH[1]}]:-}" ]; then
  slot=${BASH_REMATCH[1]}
  [ "$slot" = 0 ] || export WINEPREFIX=$WINEPREFIX-$slot
  export DISPLAY=${displays[$slot]}
fi
# A case's limit (QUELVO_CASE_LIMIT_S, set by tests/CMakeLists.txt) is kept by
# the test program's own watchdog, which names the case. A program that hangs
# where its watchdog cannot act (in Wine itself) is ended here a little
# later, so that what it printed is still shown: of a program that ctest ends
# at its own limit, nothing is.
limit=()
if [[ ${QUELVO_CASE_LIMIT_S:-} =~ ^[0-9]+$ ]]; then
  limit=(timeout --kill-after=5 $((QUELVO_CASE_LIMIT_S + 10)))
fi
out=$(mktemp)
err=$(mktemp)
trap 'rm -f "$out" "$err"' EXIT
for try in 1 2; do
  "${limit[@]}" "$wine" "$@" >"$out" 2>"$err"
  status=$?
  if [ ${#limit[@]} -gt 0 ] && { [ "$status" -eq 124 ] || [ "$status" -eq 137 ]; } &&
    ! grep -q '^\[ TIMEOUT  \]' "$err"; then
    echo "run-under-wine.sh: $1 still running ${limit[2]} s after its start: ended" >>"$err"
    break
  fi
  if [ "$status" -eq 0 ] || [ -s "$out" ] || [ -s "$err" ]; then
    break
  fi
  echo "run-under-wine.sh: $1 ended with $status before printing anything (start $try of 2)" >&2
done
cat "$out"
cat "$err" >&2
exit "$status"
