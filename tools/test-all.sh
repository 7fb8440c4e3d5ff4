#!/usr/bin/env bash
# Installs what is needed, builds the normal and the sanitizer configuration,
# runs every test in both, then runs each fuzz target for a short bounded time.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/install-deps.sh

# The sources keep the house layout (.clang-format); a change that breaks it
# fails here, before anything is built.
clang-format --dry-run --Werror $(git ls-files '*.cpp' '*.h')

jobs=$(nproc)
# Many black-box tests mostly wait (a manager that stays silent, a deadline
# that must pass), so on a small machine more of them run side by side than
# there are cores; the tests are built to hold on busy cores.
test_jobs=$(( jobs < 4 ? 4 : jobs ))
fuzz_seconds=${VELNORA_FUZZ_SECONDS:-30}

# phase NAME - the time since the last phase, so a slow run shows where it went
SECONDS=0
last=0
phase() {
  echo "test-all: $1 done after $((SECONDS - last)) s (total $SECONDS s)"
  last=$SECONDS
}

# CI's builds carry line tables only (-g1): sanitizer reports and backtraces
# still name functions, files and lines, and the builds take a quarter less
# time on a small machine. The sanitizer build is optimised at -O1, as
# sanitizers are commonly run: it compiles in a third less time than at -O2,
# the largest share of CI's time on a small machine.
build() { # build DIR TARGET OPT [cmake options...]
  local dir=$1 target=$2 opt=$3; shift 3
  cmake -S . -B "$dir" -G Ninja -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="$opt -g1 -DNDEBUG" "$@" >/dev/null
  cmake --build "$dir" -j "$jobs" --target "$target"
}

build build all -O2
phase "normal build"
(cd build && ctest --output-on-failure -j "$test_jobs")
phase "normal tests"

build build-asan all -O1 -DVELNORA_SANITIZE=ON
phase "sanitizer build"
(cd build-asan && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 ctest --output-on-failure -j "$test_jobs")
phase "sanitizer tests"

build build-fuzz fuzzers -O2 -DVELNORA_FUZZ=ON -DCMAKE_CXX_COMPILER=clang++
phase "fuzz build"
shopt -s nullglob
pids=()
# Absolute paths: some targets change their working directory per input.
fuzz_dir=$PWD/build-fuzz
# Undefined behaviour ends a target with a non-zero status, as a memory
# error does (the fuzz build does not recover from it either).
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
for fuzzer in "$fuzz_dir"/bin/*_fuzz; do
  name=$(basename "$fuzzer")
  corpus=$fuzz_dir/corpus/$name
  mkdir -p "$corpus"
  rm -f "$fuzz_dir/$name"-*
  seeds=tests/fuzz/seeds/$name
  [ -d "$seeds" ] && cp -n "$seeds"/* "$corpus"/ 2>/dev/null || true
  # each target's longest input (tests/fuzz/max_len); 4096 where none is set
  max_len=$(awk -v n="$name" '$1 == n { print $2 }' tests/fuzz/max_len)
  echo "fuzz: $name for ${fuzz_seconds}s, inputs up to ${max_len:-4096} bytes"
  "$fuzzer" -max_total_time="$fuzz_seconds" -max_len="${max_len:-4096}" -rss_limit_mb=2048 \
    -artifact_prefix="$fuzz_dir/$name"- "$corpus" >"$fuzz_dir/$name".log 2>&1 &
  pids+=("$!:$name")
done
failed=0
for entry in "${pids[@]}"; do
  pid=${entry%%:*}; name=${entry#*:}
  if wait "$pid"; then
    echo "fuzz: $name clean"
  else
    echo "fuzz: $name FOUND A FAULT" >&2
    tail -n 60 "$fuzz_dir/$name".log >&2
    # the input that did it, to keep as a seed once the fault is mended
    for unit in "$fuzz_dir/$name"-*; do
      echo "fuzz: $name input $unit ($(stat -c %s "$unit") bytes):" >&2
      od -A d -t x1 "$unit" | head -n 40 >&2
    done
    failed=1
  fi
done
phase "fuzzing"
exit $failed
