#!/bin/sh
# Configures (dev preset: sample data) and builds everything into ./build.
set -eu
cd "$(dirname "$0")/.."
./scripts/install-build-deps.sh
[ -f build/CMakeCache.txt ] || cmake --preset dev
cmake --build --preset dev
