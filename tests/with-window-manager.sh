#!/usr/bin/env bash
# Runs a command on the current X display with a window manager (openbox)
# managing it: the manager is started, the command runs once the manager
# reports that it has started, and the manager is ended afterwards. The
# command's exit status is returned. For the tests that check how windows
# are placed when a manager frames them (run under xvfb-run).
set -euo pipefail
ready="$(mktemp -u)"
openbox --sm-disable --startup "touch $ready" >/dev/null 2>&1 &
manager=$!
for _ in $(seq 1 300); do  # up to 30 seconds
  [ -e "$ready" ] && break
  kill -0 "$manager" 2>/dev/null || { echo "openbox did not start" >&2; exit 1; }
  sleep 0.1
done
[ -e "$ready" ] || { echo "openbox did not report its start" >&2; kill "$manager"; exit 1; }
rm -f "$ready"
status=0
"$@" || status=$?
kill "$manager" 2>/dev/null || true
wait "$manager" 2>/dev/null || true
exit "$status"
