#!/bin/sh
# Runs the release trx on the shipped quickstart model in a scratch copy, so
# the results it writes stay out of the source tree.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
work="$root/build/release/quickstart-run"
rm -rf "$work"
mkdir -p "$work"
cp -R "$root/examples/quickstart/." "$work/"
cd "$work"
set +e
"$root/build/release/trx" quickstart
code=$?
set -e
echo
if [ "$code" -eq 0 ]; then
  echo "make run: the quickstart model ran; its results are in $work"
else
  echo "make run: trx ended with exit code $code on the quickstart model" >&2
  exit "$code"
fi
