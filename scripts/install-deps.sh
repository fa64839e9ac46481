#!/usr/bin/env bash
# Installs the Debian packages that building and running the viewer need
# (on X11 and on Wayland), and with --tests also what the tests and
# benchmarks need. Does nothing when they are all there already.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkgconf
  # Window layer, Vulkan device (lavapipe where no GPU driver is present),
  # HLSL compiler, and the X core fonts SDL's message boxes draw with.
  libsdl2-dev libx11-dev libvulkan-dev mesa-vulkan-drivers libshaderc-dev spirv-headers
  glslang-dev glslang-tools spirv-tools
  xfonts-base
  # The title bar and borders of SDL's windows on Wayland (only recommended
  # by SDL's packages, so not installed with it here).
  libdecor-0-plugin-1-cairo
)
if [ "${1:-}" = "--tests" ]; then
  packages+=(
    # The benchmarks in bench/, which the test and benchmark builds include.
    libbenchmark-dev
    googletest libgtest-dev
    g++-mingw-w64-x86-64-posix mingw-w64-x86-64-dev
    wine wine64
    # Wine's Direct3D runs on OpenGL: GLX and Mesa's software rasteriser
    # (only recommended by Wine's packages, so not installed with it here).
    libgl1 libglx-mesa0 libgl1-mesa-dri
    # A private screen per end-to-end test, keys and sizes sent to it, its
    # pixels read, and its windows listed (xwininfo finds SDL's boxes).
    xvfb xdotool imagemagick procps x11-utils
    # The same tests under a window manager and on a Wayland desktop, with
    # the title bar SDL's Wayland windows get through libdecor and the
    # boxes SDL shows there through zenity.
    openbox weston libdecor-0-plugin-1-cairo zenity
    vulkan-validationlayers
  )
  # The Windows build's tests run a second time on DXVK's Direct3D 11 where
  # Debian packages it: from Debian 13 on.
  if (. /etc/os-release && [ "${ID:-}" = debian ] && [ "${VERSION_ID:-0}" -ge 13 ]) 2>/dev/null; then
    packages+=(dxvk dxvk-wine64)
  fi
fi

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
if [ "$(id -u)" -ne 0 ]; then
  sudo="sudo"
fi
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
