#!/usr/bin/env bash
# Installs every Debian package Zerone needs to build, run, test and package; with --windows, also what the
# Windows build needs (the MinGW-w64 cross compiler, Wine to run its tests, NSIS for the installer).
# Does nothing (quickly) when everything is already installed.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-base-private-dev libgl-dev libxcb1-dev libfontconfig-dev
  libwayland-dev libwayland-bin wayland-protocols extra-cmake-modules qt6-wayland
  libgtest-dev libgmock-dev clang-19 libclang-rt-19-dev clang-format-19
  xvfb xauth xdotool xclip x11-utils x11-xkb-utils imagemagick
  dbus-daemon at-spi2-core python3-gi gir1.2-atspi-2.0 orca
  xsel python3-tk gir1.2-gtk-3.0 mate-settings-daemon xfce4-clipman
  sway wtype wl-clipboard grim wayvnc util-linux
  fonts-dejavu-core fonts-liberation2 fonts-tlwg-typo
  desktop-file-utils appstream dpkg-dev file debhelper lintian man-db qt6-translations-l10n debootstrap
)
if [[ "${1:-}" == --windows ]]; then
  packages+=(g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 wine64 nsis locales x11-xkb-utils python3-xlib)
fi

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

sudo=()
if [[ $(id -u) -ne 0 ]]; then sudo=(sudo); fi
echo "Installing: ${missing[*]}"
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
