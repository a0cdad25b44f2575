#!/usr/bin/env bash
# Installs the Debian 12 packages Corvane builds with; `install-deps.sh fuzz` adds the
# compiler and runtime the fuzz targets need. Safe to run again: it does nothing when
# every package is already present, and uses sudo only when not root.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  nlohmann-json3-dev libplist-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libxcb1-dev libxcb-ewmh-dev libxcb-randr0-dev libxcb-res0-dev libxau-dev libsystemd-dev
  qt6-base-dev qt6-svg-dev qt6-charts-dev libqt6opengl6-dev qt6-qpa-plugins libgl-dev
  # Not linked, but Qt's CMake package looks for it and says so on every configure without it.
  libxkbcommon-dev
  fonts-dejavu-core
  # Each program the app or a test starts comes from the package `dpkg -S` names for it
  # under the name it is started by (tk8.6 alone gives wish8.6, not wish). Programs of
  # Debian's essential packages (sh, bash, coreutils, grep, unshare) are always there; the
  # desktops' own settings panels are left to each desktop, and a missing one is reported.
  # The app: xdg-open, gio, ss, iw, ps.
  xdg-utils libglib2.0-bin iproute2 iw procps
  # The tests: the desktop entry's validator; for the quit tests an X server, a window
  # manager, a session bus, a Tk editor, a GTK app, and the sandbox (bwrap) and D-Bus
  # proxy apps are started through.
  desktop-file-utils xvfb openbox dbus-daemon tk python3 python3-gi gir1.2-gtk-3.0 bubblewrap xdg-dbus-proxy
)
if [ "${1:-}" = fuzz ]; then
  packages+=(clang libclang-rt-14-dev)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
if [ "$(id -u)" -ne 0 ]; then
  # Without sudo, or where sudo would ask for a password with nobody to type it, say
  # what is missing rather than fail on a bare prompt or "command not found".
  if ! command -v sudo >/dev/null || { [ ! -t 0 ] && ! sudo -n true 2>/dev/null; }; then
    echo "Corvane needs these Debian packages, which are not installed:" >&2
    echo "  ${missing[*]}" >&2
    echo "Install them as root:" >&2
    echo "  apt-get update && apt-get install --no-install-recommends ${missing[*]}" >&2
    exit 1
  fi
  echo "Installing with sudo: ${missing[*]}" >&2
  sudo="sudo"
fi
# Through env, so the setting reaches apt-get past sudo, which drops the caller's
# environment: debconf then asks nothing and says nothing about its dialog frontends.
apt=($sudo env DEBIAN_FRONTEND=noninteractive apt-get)
"${apt[@]}" update -q
"${apt[@]}" install -y -q --no-install-recommends "${missing[@]}"
