#!/bin/sh
# Runs the release trx on the shipped quickstart model in a scratch copy, so
# the results it writes stay out of the source tree, and names the result
# files it wrote. A run that does not end with exit code 0 fails.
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
if [ "$code" -ne 0 ]; then
  echo "make run: trx ended with exit code $code on the quickstart model (output in $log)" >&2
  exit "$code"
fi
echo "make run: the quickstart model ran; its results:"
for f in *; do
  [ -e "$root/examples/quickstart/$f" ] || echo "  $work/$f"
done
