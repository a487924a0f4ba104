#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the benchmarks need:
# the compiler and the build tools too, so that a minimal Debian needs nothing
# but bash to start (README.md lists the packages and why).
# Idempotent: asks apt only for what is missing, runs `apt-get update` at most once.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev libgl-dev qt6-translations-l10n
  libsqlite3-dev
  libxlsxwriter-dev
  libzip-dev libpugixml-dev zlib1g-dev
  libcurl4-openssl-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  python3 python3-openpyxl python3-dbfread python3-aiosmtpd python3-xlsxwriter libreoffice-calc poppler-utils
  locales
  dpkg-dev xdg-utils adwaita-icon-theme lintian
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

# Installing needs root: run as root, or with sudo (which a minimal Debian
# lacks until it is installed).
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
need_root() {
  if [ -n "$SUDO" ] && ! command -v sudo >/dev/null; then
    echo "install-deps: installing packages needs root: run this as root, or install sudo first" >&2
    exit 1
  fi
}

if [ "${#missing[@]}" -gt 0 ]; then
  need_root
  echo "install-deps: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# A Russian locale for the tests that check number and date output under it.
if ! locale -a 2>/dev/null | grep -qi '^ru_RU\.utf-\?8$'; then
  need_root
  echo "install-deps: generating ru_RU.UTF-8"
  $SUDO localedef -i ru_RU -f UTF-8 ru_RU.UTF-8
fi
