#!/usr/bin/env bash
# Sets everything up (scripts/setup.sh) and runs Lantern's demo
# (scripts/run-demo.sh): one sample picture of each format as a slide show.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh" release
exec "$root/scripts/run-demo.sh" "$root/build/release"
