#!/usr/bin/env bash
# Installs the Debian packages the build, the program and the tests need, by name, and only those
# that are missing, so that a second run on a prepared machine takes a moment.
set -euo pipefail

# make: the build tool CMake drives (scripts/build.sh names its generator); xauth: xvfb-run needs it.
packages=(
  cmake make g++ qt6-base-dev qt6-charts-dev libqt6opengl6-dev qt6-5compat-dev qt6-multimedia-dev
  libqt6sql6-sqlite libsqlite3-dev sqlite3 libxml2-dev libxlsxwriter-dev libssl-dev zlib1g-dev libjpeg-dev
  libgtest-dev libgmock-dev libbenchmark-dev ccache fonts-noto-cjk locales xvfb xauth imagemagick
  poppler-utils
  libseccomp-dev # the system-call filter of the plug-in host
  unzip # the tests read the sheets of the exported workbooks
  libxcb1-dev # the tests under Xvfb ask the X server where its keyboard focus is
  qt6-translations-l10n # Qt's own dialogs (the file chooser and the like) in Chinese
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi

if [ ${#missing[@]} -gt 0 ]; then
  echo "install-deps: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The program refuses to start outside a Chinese (China) locale; the tests run under zh_CN.UTF-8.
if ! locale -a 2>/dev/null | grep -qi '^zh_CN\.utf-\?8$'; then
  echo "install-deps: generating the zh_CN.UTF-8 locale"
  if [ -f /etc/locale.gen ]; then
    "${sudo_cmd[@]}" sed -i 's/^# *\(zh_CN.UTF-8 UTF-8\)/\1/' /etc/locale.gen
    grep -q '^zh_CN.UTF-8 UTF-8' /etc/locale.gen || echo 'zh_CN.UTF-8 UTF-8' | "${sudo_cmd[@]}" tee -a /etc/locale.gen >/dev/null
    "${sudo_cmd[@]}" locale-gen >/dev/null
  else
    "${sudo_cmd[@]}" localedef -i zh_CN -f UTF-8 zh_CN.UTF-8
  fi
fi
