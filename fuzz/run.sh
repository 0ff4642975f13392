#!/usr/bin/env bash
# Builds the fuzz targets with clang and libFuzzer into build/fuzz and runs each over its corpus.
#   fuzz/run.sh [SECONDS [TARGET...]]   SECONDS per target (default 10); every target by default
# On a machine without clang++ and its libFuzzer the fuzz step is skipped with a notice.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build/fuzz
seconds=${1:-10}
if [ $# -gt 0 ]; then shift; fi
cxx=${TALVEX_FUZZ_CXX:-clang++}
sanitizers=-fsanitize=fuzzer,address,undefined

mkdir -p "$build"
has_libfuzzer() {
  command -v "$cxx" >/dev/null &&
    echo 'extern "C" int LLVMFuzzerTestOneInput(const char*, __SIZE_TYPE__) { return 0; }' |
      "$cxx" -x c++ "$sanitizers" - -o "$build/probe" 2>/dev/null
}
if ! has_libfuzzer; then
  echo "Fuzz: skipped, no $cxx with libFuzzer on this machine."
  exit 0
fi

cmake -S "$root/fuzz" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER="$cxx" >/dev/null
cmake --build "$build"
targets=("$@")
[ ${#targets[@]} -gt 0 ] || mapfile -t targets <"$build/fuzz_targets.txt"

# New inputs go to build/fuzz/found/<target>; the corpus in the repository is only read.
for target in "${targets[@]}"; do
  corpus=$root/fuzz/corpus/$target
  if [ ! -d "$corpus" ]; then
    echo "Fuzz: $target has no seeds in fuzz/corpus/$target" >&2
    exit 1
  fi
  mkdir -p "$build/found/$target" "$build/crashes"
  log=$build/$target.log
  if "$build/$target" -max_total_time="$seconds" -timeout=10 \
      -artifact_prefix="$build/crashes/$target-" "$build/found/$target" "$corpus" >"$log" 2>&1; then
    echo "Fuzz: $target: $(grep -o 'Done [0-9]* runs in [0-9]* second(s)' "$log")"
  else
    tail -n 40 "$log" >&2
    echo "Fuzz: $target failed; the input is in $build/crashes, the whole log in $log" >&2
    exit 1
  fi
done
