#!/usr/bin/env bash
# Installs the Debian packages the project builds and tests with, when missing.
set -euo pipefail
packages=(build-essential cmake pkg-config qt6-base-dev zlib1g-dev libminizip-dev
          libgtest-dev libbenchmark-dev)
# A real browser for the test that renders the saved page headless.
packages+=(chromium)
packages+=(fonts-liberation2 locales)  # the program's one face; locale sources for the tests
# A virtual X display and a window manager: the tests of where dialogs open
# (with and without a manager), and the screenshots.
packages+=(xvfb xauth openbox x11-utils)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi
