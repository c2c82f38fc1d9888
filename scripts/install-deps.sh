#!/usr/bin/env bash
# Installs every system package the build and the tests need (Debian 12).
# Quick when everything is already there: apt is only asked when a package is missing.
set -euo pipefail

BUILD_PKGS=(build-essential cmake pkg-config libgtk-3-dev libwebkit2gtk-4.1-dev
  libsqlite3-dev nlohmann-json3-dev libbrotli-dev libcrypt-dev libssl-dev
  libcurl4-openssl-dev libgtest-dev nodejs npm)
# The window needs a Devanagari font for the Nepali fee reminders (fonts-lohit-deva).
RUN_PKGS=(fonts-noto-color-emoji fonts-lohit-deva)
# clang and its libFuzzer runtime build the command fuzzer (scripts/fuzz.sh).
TEST_PKGS=(xvfb xauth sqlite3 jq xdotool x11-utils file webkit2gtk-driver chromium imagemagick
  ca-certificates openssl procps locales clang libclang-rt-14-dev)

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

fail() {
  echo "set-up stopped: $*" >&2
  exit 1
}

SUDO=()
if [[ $(id -u) -ne 0 ]]; then SUDO=(sudo); fi
if ((${#missing[@]})) && ((${#SUDO[@]})); then
  command -v sudo >/dev/null ||
    fail "these Debian packages are missing and installing them needs root, but sudo is not installed: ${missing[*]}
  Install them as root (apt-get install ${missing[*]}), or install sudo, then run this again."
  sudo true || fail "these Debian packages are missing and sudo did not give root to install them: ${missing[*]}
  Run this as root or as a user allowed to use sudo, or install them as root (apt-get install ${missing[*]})."
fi
# A package run cut short leaves dpkg half-done; finish that first, or apt refuses to install.
if [[ -n "$(dpkg --audit 2>/dev/null)" ]]; then
  echo "finishing an interrupted package installation (dpkg --configure -a)"
  "${SUDO[@]}" dpkg --configure -a || fail "dpkg --configure -a failed: an earlier package installation cannot be finished"
fi
if ((${#missing[@]})); then
  echo "installing: ${missing[*]}"
  "${SUDO[@]}" apt-get update -qq || fail "apt-get update failed (is Debian's package archive reachable?)"
  "${SUDO[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -o DPkg::Lock::Timeout=600 -y -qq --no-install-recommends "${missing[@]}" ||
    fail "apt-get install failed for: ${missing[*]} (see apt's messages above; is Debian's package archive reachable?)"
fi
