#!/usr/bin/env bash
# Lantern's demo: writes one sample picture of each format and kind that
# Lantern reads, and a list file of them, into BUILD/demo, then shows the list
# as a slide show two seconds apart:
#   - on a display (DISPLAY or WAYLAND_DISPLAY set) in a window of the Qt
#     host (unless LANTERN_HOST names another host);
#   - with no display on the headless host, which writes a snapshot of the
#     window at every change and a log of what a user would have seen.
#
#   scripts/run-demo.sh BUILD      (scripts/demo.sh calls it with build/release)
set -euo pipefail

build=${1:?usage: run-demo.sh BUILD}
build=$(cd "$build" && pwd)
lantern="$build/lantern/lantern"
mksamples="$build/tools/mksamples/mksamples"
for program in "$lantern" "$mksamples"; do
  if [ ! -x "$program" ]; then
    echo "run-demo.sh: $program is not built" >&2
    exit 1
  fi
done

demo="$build/demo"
mkdir -p "$demo"
echo "Writing the sample pictures into $demo:"
"$mksamples" "$demo" | sed 's/^/  /'
cd "$demo"

headless() {
  local snapshots="$demo/snapshots"
  rm -rf "$snapshots"
  mkdir -p "$snapshots"
  echo "Running on the headless host (virtual clock, no window)."
  local status=0
  LANTERN_HOST=headless LANTERN_SNAPSHOTS="$snapshots" LANTERN_LOG="$demo/lantern.log" \
    "$lantern" -d2 @samples.lst || status=$?
  echo "The pictures shown, by the window's title:"
  grep '^[0-9]* title ' "$demo/lantern.log" | sed 's/^[0-9]* title /  /' || true
  local count
  count=$(find "$snapshots" -name '*.png' | wc -l)
  echo "$count snapshots of the window are in $snapshots (one per change, in order);"
  echo "the log of the run is $demo/lantern.log."
  return "$status"
}

if [ "${LANTERN_HOST:-}" != headless ] && { [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; }; then
  echo "Showing the samples in a window (close it to end the demo)."
  errors=$(mktemp)
  trap 'rm -f "$errors"' EXIT
  status=0
  LANTERN_HOST=${LANTERN_HOST:-qt} "$lantern" -d2 @samples.lst 2> >(tee "$errors" >&2) || status=$?
  wait  # for tee
  # No window host built in, or a display that cannot be reached: the
  # program said so (naming LANTERN_HOST) and ended at once.
  if [ "$status" -eq 1 ] && grep -q 'LANTERN_HOST' "$errors"; then
    echo "No window could be shown."
    headless
    exit $?
  fi
  exit "$status"
fi
echo "No display."
headless
