#!/usr/bin/env bash
# Sets everything up (scripts/setup.sh) and runs Lantern's demo.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh" release
build="$root/build/release"
if [ ! -x "$build/lantern/lantern" ]; then
  echo "Lantern's libraries are built and tested; the program's window is not there yet, so there is no demo to show."
  exit 0
fi
exec "$root/scripts/run-demo.sh" "$build"
