#!/bin/sh
# Runs the release trx on the shipped quickstart model in a scratch copy, so
# the results it writes stay out of the source tree.
#
# While trx cannot run a simulation yet it ends a model that passed its
# start-up checks with exit code 1 and the line "simulation is not built
# yet"; that end is reported and counts as success here. Every other failure
# fails.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
work="$root/build/release/quickstart-run"
log="$root/build/release/quickstart-run.log"
status="$root/build/release/quickstart-run.status"
rm -rf "$work" "$log" "$status"
mkdir -p "$work"
cp -R "$root/examples/quickstart/." "$work/"
cd "$work"
{
  rc=0
  "$root/build/release/trx" quickstart </dev/null || rc=$?
  echo "$rc" >"$status"
} | tee "$log"
code=$(cat "$status")
echo
if [ "$code" -eq 0 ]; then
  echo "make run: the quickstart model ran; its results are in $work"
elif [ "$code" -eq 1 ] && grep -q "simulation is not built yet" "$log"; then
  echo "make run: trx started, found the quickstart model and stopped: simulation is not built yet."
else
  echo "make run: trx ended with exit code $code on the quickstart model" >&2
  exit "$code"
fi
