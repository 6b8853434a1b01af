#!/usr/bin/env bash
# Runs a command on the current X display with a window manager (openbox)
# managing it: the manager is started, the command runs once the manager has
# taken over the display (it has announced itself on the root window, which
# it does after it has claimed the right to place and frame windows), and
# the manager is ended afterwards. The command's exit status is returned.
# For the tests that check how windows are placed when a manager frames
# them (run under xvfb-run).
set -euo pipefail
openbox --sm-disable >/dev/null 2>&1 &
manager=$!
managing() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; }
for _ in $(seq 1 600); do  # up to 60 seconds
  managing && break
  kill -0 "$manager" 2>/dev/null || { echo "openbox did not start" >&2; exit 1; }
  sleep 0.1
done
managing || { echo "openbox did not take over the display" >&2; kill "$manager"; exit 1; }
status=0
"$@" || status=$?
kill "$manager" 2>/dev/null || true
wait "$manager" 2>/dev/null || true
exit "$status"
