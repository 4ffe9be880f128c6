#!/usr/bin/env bash
# Installs what is missing, configures and builds into one build folder (BUILD_DIR, default build).
# scripts/test.sh and scripts/run.sh both start with it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
BUILD_DIR=${BUILD_DIR:-build}
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
# Ninja's moc step does not notice a header that a new glob brings in; when the set of source files
# changed since the last build, let every moc step run again.
sources=$( (git ls-files -co --exclude-standard src tests 2>/dev/null || find src tests -type f) | sort | md5sum)
if [ "$(cat "$BUILD_DIR/.sx-sources" 2>/dev/null)" != "$sources" ]; then
    find "$BUILD_DIR" -path '*_autogen/timestamp' -delete
    echo "$sources" > "$BUILD_DIR/.sx-sources"
fi
cmake --build "$BUILD_DIR" --parallel "$(nproc)"
