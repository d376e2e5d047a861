#!/usr/bin/env bash
# Sets everything up (scripts/setup.sh) and runs the whole test suite.
#
#   scripts/test.sh [release|sanitize]     (default: release)
set -euo pipefail
kind=${1:-release}
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh" "$kind"
cd "$root/build/$kind"
ctest --output-on-failure -j "$(nproc)"
