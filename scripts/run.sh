#!/usr/bin/env bash
# Installs what is missing, builds, and starts SXutil with the arguments given.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
BUILD_DIR=${BUILD_DIR:-build}
exec "$BUILD_DIR/src/app/SXutil" "$@"
