#!/bin/sh
# Installs what the build and the tests need on Debian 12 (run as root or with sudo).
set -eu
packages="cmake ninja-build python3 g++-mingw-w64-x86-64-posix mingw-w64-x86-64-dev
nlohmann-json3-dev googletest wine wine64 xvfb openssl imagemagick iproute2"
missing=""
for package in $packages; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
        missing="$missing $package"
done
[ -z "$missing" ] && exit 0
sudo=""
[ "$(id -u)" -eq 0 ] || sudo=sudo
$sudo apt-get update
# shellcheck disable=SC2086
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y $missing
