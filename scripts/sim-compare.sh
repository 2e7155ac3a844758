#!/usr/bin/env bash
# Checks that the working tree plays and draws every frame exactly like an earlier commit:
# builds ludo-sim from both and compares their --scene-hash for 2, 3 and 4 players, four frame
# lengths (1/60 s as players see them, and the simulator's coarser ones) and two seeds. For work on
# speed or simplicity, where nothing a player sees may change.
#   bash scripts/sim-compare.sh [BASE_COMMIT]   (default: HEAD; it must know --scene-hash)
set -euo pipefail
cd "$(dirname "$0")/.."
base_rev=${1:-HEAD}
jobs=${JOBS:-4}
base_dir=build/sim-compare-base
new_dir=build/sim-compare

base_sha=$(git rev-parse "$base_rev")
# The earlier tree is kept between runs, so comparing again against the same commit builds little.
# It is a plain copy of the commit's files (no second checkout is registered with git).
if [[ ! -f $base_dir/sha || $(cat "$base_dir/sha") != "$base_sha" ]]; then
  rm -rf "$base_dir"
  mkdir -p "$base_dir/src"
  git archive "$base_sha" | tar -x -C "$base_dir/src"
  echo "$base_sha" > "$base_dir/sha"
fi
cmake -S "$base_dir/src" -B "$base_dir/build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DLUDO_GUI=OFF > /dev/null
cmake --build "$base_dir/build" --target ludo-sim -j "$jobs" > /dev/null
cmake -S . -B "$new_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DLUDO_GUI=OFF > /dev/null
cmake --build "$new_dir" --target ludo-sim -j "$jobs" > /dev/null

differ=0
for players in 2 3 4; do
  for frame in 0.016666666666666666 0.25 5 30; do
    for seed in 1 500; do
      args=(--players "$players" --games 15 --seed "$seed" --frame "$frame" --scene-hash)
      a=$("$base_dir/build/tools/sim/ludo-sim" "${args[@]}" | head -1)
      b=$("$new_dir/tools/sim/ludo-sim" "${args[@]}" | head -1)
      if [[ $a != "$b" ]]; then
        echo "differs: players=$players frame=$frame seed=$seed ($a, now $b)"
        differ=1
      fi
    done
  done
done
if [[ $differ == 0 ]]; then echo "every frame as at ${base_sha:0:12}"; fi
exit $differ
