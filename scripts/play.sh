#!/usr/bin/env bash
# Sets up, builds and runs the game. Arguments are passed to the `ludo` program.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
if [[ ! -f src/app/CMakeLists.txt ]]; then
  echo "The desktop program is not built yet: it arrives with the engine layer."
  exit 0
fi
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build/release --target ludo
exec build/release/src/app/ludo "$@"
