#!/usr/bin/env bash
# Installs the Debian 12 packages that building and testing need; only those missing.
set -euo pipefail

packages=(
  g++ cmake ninja-build make pkg-config ccache mold locales
  libgtest-dev libgmock-dev libbenchmark-dev python3-dbfread libshp-dev
  libsqlite3-dev libxml2-dev libzip-dev zlib1g-dev unzip zip python3
  libeigen3-dev libpng-dev libgsf-1-dev libgsf-bin libboost-dev
  duktape-dev liblua5.4-dev
  libocct-foundation-dev libocct-modeling-data-dev libocct-modeling-algorithms-dev
  libgeos-dev
  libglu1-mesa-dev
  libegl-dev libgl-dev libopengl-dev libegl-mesa0 libgl1-mesa-dri mesa-utils xvfb xauth
  libcgal-dev libgmp-dev libmpfr-dev
  qt6-base-dev libqt6opengl6-dev qt6-tools-dev libqt6uitools6 fonts-liberation2
  poppler-utils libjpeg-turbo-progs
  libqscintilla2-qt6-dev
  libxml2-utils
  sqlite3 libqt6sql6-sqlite
  clang-14 libclang-rt-14-dev
  libfreetype-dev libfontconfig-dev
  libjpeg-dev libgif-dev python3-pil libembree-dev
  libfreexl-dev python3-xlwt
  hershey-fonts-data
  python3-pil libwmf-bin hp2xx gsfonts libtiff-dev
  python3-ezdxf admesh python3-stl libdxflib-dev view3dscene libocct-data-exchange-dev
)

# One query for all of them: a query a package took seconds on every run.
declare -A installed=()
while read -r name status; do
  [ "$status" = installed ] && installed[$name]=1
done < <(dpkg-query -W -f='${Package} ${db:Status-Status}\n' "${packages[@]}" 2>/dev/null || true)
missing=()
for p in "${packages[@]}"; do
  [ -n "${installed[$p]:-}" ] || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
  sudo=()
elif command -v sudo >/dev/null 2>&1; then
  sudo=(sudo)
else
  echo "install-deps: missing packages (${missing[*]}) and neither root nor sudo" >&2
  exit 1
fi

export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update
"${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
