#!/usr/bin/env bash
# The benchmarks, in one command: configures a Release build in
# build-bench (FACETRIX_BENCH=ON), builds the programs, the runner, the
# record layer's microbenchmark and the reference builds, then runs them
# and prints their tables.  A program that does not build is reported as
# "not built".  Exit status 1 when a figure misses its limit.
#
#   bench/run.sh [REPEATS]
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-bench"
repeats="${1:-5}"

generator=()
if command -v ninja >/dev/null; then generator=(-G Ninja); fi
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=Release -DFACETRIX_BENCH=ON \
    >/dev/null || exit 1
else
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DFACETRIX_BENCH=ON >/dev/null || exit 1
fi
# Going on past a failed target, as the build directory's own tool says it.
if [ -f "$build/build.ninja" ]; then keep_going=(-k 0); else keep_going=(-k); fi

targets=(facetrix_bench record_bench empty_program empty_program_static_cxx empty_program_static)
for program in frustum modelfix transform dish; do
  [ -f "$root/$program/main.cc" ] && targets+=("$program")
done
# Everything that builds is built; what does not is left out of the run.
cmake --build "$build" -j8 --target "${targets[@]}" -- "${keep_going[@]}" \
  >"$build/bench-build.log" 2>&1 || echo "some targets did not build (see $build/bench-build.log)"
[ -x "$build/bench/facetrix_bench" ] || { echo "the runner did not build"; exit 1; }

echo "== programs against their floors, and on hostile inputs"
"$build/bench/facetrix_bench" "$build" "$build/bench" "$build/scratch" "$repeats"
status=$?

echo
echo "== record layer"
if [ -x "$build/bench/record_bench" ]; then
  "$build/bench/record_bench" --benchmark_counters_tabular=true
else
  echo "record_bench: not built"
fi
exit $status
