#!/usr/bin/env bash
# ctest's way of running a built Windows program: run-under-wine.sh WINE64
# PROGRAM [ARGUMENTS...]. On a busy machine a program under Wine now and then
# ends with a failing exit code before printing one byte, where a rerun
# passes. Such a start is tried once more. A program that printed anything
# has run, and its result stands; every test program prints as it starts.
wine=$1
shift
out=$(mktemp)
err=$(mktemp)
trap 'rm -f "$out" "$err"' EXIT
for try in 1 2; do
  "$wine" "$@" >"$out" 2>"$err"
  status=$?
  if [ "$status" -eq 0 ] || [ -s "$out" ] || [ -s "$err" ]; then
    break
  fi
  echo "run-under-wine.sh: $1 ended with $status before printing anything (start $try of 2)" >&2
done
cat "$out"
cat "$err" >&2
exit "$status"
