#!/usr/bin/env bash
# Installs every system package the build and the tests need (Debian 12).
# Quick when everything is already there: apt is only asked when a package is missing.
set -euo pipefail

BUILD_PKGS=(build-essential cmake pkg-config libgtk-3-dev libwebkit2gtk-4.1-dev
  libsqlite3-dev nlohmann-json3-dev libbrotli-dev libcrypt-dev libssl-dev
  libcurl4-openssl-dev libgtest-dev nodejs npm)
# The window needs a Devanagari font for the Nepali fee reminders (fonts-lohit-deva).
RUN_PKGS=(xvfb xauth fonts-noto-color-emoji fonts-lohit-deva)
TEST_PKGS=(sqlite3 jq xdotool x11-utils file webkit2gtk-driver chromium imagemagick
  ca-certificates openssl procps locales)

want=("${BUILD_PKGS[@]}" "${RUN_PKGS[@]}")
if [[ "${1:-}" == "--tests" ]]; then want+=("${TEST_PKGS[@]}"); fi

missing=()
for p in "${want[@]}"; do
  # node/npm may come from outside Debian on developer machines; accept them when on PATH.
  if [[ "$p" == nodejs ]] && command -v node >/dev/null; then continue; fi
  if [[ "$p" == npm ]] && command -v npm >/dev/null; then continue; fi
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  SUDO=""
  if [[ $(id -u) -ne 0 ]]; then SUDO="sudo"; fi
  echo "installing: ${missing[*]}"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
