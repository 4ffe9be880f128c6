#!/usr/bin/env bash
# Installs what is missing, configures, builds and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
BUILD_DIR=${BUILD_DIR:-build}
cd "$BUILD_DIR"
ctest --output-on-failure --no-tests=error --parallel "$(nproc)" --timeout 300
cd ..
# The readers under the fuzzers, about a minute in all (longer runs: see README.md).
FUZZ_BUILD_DIR=${FUZZ_BUILD_DIR:-$BUILD_DIR-fuzz} bash scripts/fuzz.sh --total 60
