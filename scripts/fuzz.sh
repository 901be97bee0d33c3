#!/usr/bin/env bash
# The libFuzzer targets of the fuzz preset (clang 16, AddressSanitizer, UndefinedBehaviorSanitizer).
#
#   fuzz.sh list                      the targets
#   fuzz.sh check                     builds the preset and runs each target over its seed corpus
#                                     only (no new inputs); skipped, not failed, without clang 16
#   fuzz.sh run <target|all> <minutes> [workers]
#                                     a campaign: <workers> processes (default 4) for <minutes>
#                                     each; new inputs go to build/fuzz/runs/<target>/corpus, crashes
#                                     to .../artifacts, the log to .../run.log, the total to .../summary;
#                                     FUZZ_SKIP_BUILD=1 runs the binaries already built
#   fuzz.sh coverage <target> [inputs...]
#                                     runs the target once over its seeds and campaign corpus (or
#                                     the given files and folders) and prints libFuzzer's edge
#                                     count and the edges covered in each of the project's source
#                                     files; the function list goes to build/fuzz/coverage_<target>.log
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build="$root/build/fuzz"
bin="$build/fuzz"

export LUMIDREX_LOGFILE=/dev/null
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:symbolize=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
if command -v llvm-symbolizer-16 >/dev/null; then
  export ASAN_SYMBOLIZER_PATH="${ASAN_SYMBOLIZER_PATH:-$(command -v llvm-symbolizer-16)}"
elif [ -x /usr/lib/llvm-16/bin/llvm-symbolizer ]; then
  export ASAN_SYMBOLIZER_PATH="${ASAN_SYMBOLIZER_PATH:-/usr/lib/llvm-16/bin/llvm-symbolizer}"
fi

# Scratch folders of the targets (libFuzzer may end a process without its exit handlers, so
# the script removes them): on the memory file system when there is one, as the targets that
# write files sync them.
scratch_folders=()
remove_scratch() { [ ${#scratch_folders[@]} -eq 0 ] || rm -rf "${scratch_folders[@]}"; }
trap remove_scratch EXIT
new_scratch() {
  local base=$build
  [ -d /dev/shm ] && [ -w /dev/shm ] && base=/dev/shm
  mkdir -p "$base"
  mktemp -d "$base/lumidrex-fuzz-run.XXXXXX"
}

toolchain_present() {
  command -v clang++-16 >/dev/null || return 1
  # libFuzzer comes with the compiler runtime package.
  ls /usr/lib/llvm-16/lib/clang/16/lib/linux/libclang_rt.fuzzer-x86_64.a >/dev/null 2>&1
}

build_preset() {
  cmake --preset fuzz >/dev/null
  cmake --build --preset fuzz -j "${FUZZ_BUILD_JOBS:-6}"
}

targets() { cat "$build/fuzz/targets.txt"; }

flags_of() {
  local name=$1
  local dict="$bin/dicts/$name.dict"
  local flags=(-rss_limit_mb=2048 -timeout=25 -max_len=262144)
  [ -f "$dict" ] && flags+=("-dict=$dict")
  printf '%s\n' "${flags[@]}"
}

check() {
  if ! toolchain_present; then
    echo "fuzz: clang-16 with libFuzzer (libclang-rt-16-dev) is not installed; the fuzz check is skipped"
    return 0
  fi
  build_preset
  local failed=0
  TMPDIR=$(new_scratch)
  scratch_folders+=("$TMPDIR")
  export TMPDIR
  for name in $(targets); do
    mapfile -t flags < <(flags_of "$name")
    # Over the seeds (and the inputs of earlier campaigns) only: each input runs once.
    local inputs=("$bin/corpus/$name")
    [ -d "$build/runs/$name/corpus" ] && inputs+=("$build/runs/$name/corpus")
    if "$bin/fuzz_$name" "${flags[@]}" -runs=0 "${inputs[@]}" >"$build/check_$name.log" 2>&1; then
      echo "fuzz: $name passed over $(find "${inputs[@]}" -type f | wc -l) inputs"
    else
      echo "fuzz: $name FAILED (see $build/check_$name.log)"
      tail -30 "$build/check_$name.log"
      failed=1
    fi
  done
  return $failed
}

run_one() {
  local name=$1 minutes=$2 workers=$3
  local dir="$build/runs/$name"
  mkdir -p "$dir/corpus" "$dir/artifacts"
  mapfile -t flags < <(flags_of "$name")
  rm -f "$dir"/fuzz-*.log
  local tmp
  tmp=$(new_scratch)
  scratch_folders+=("$tmp")
  local start end
  start=$(date -u +%s)
  (cd "$dir" && TMPDIR="$tmp" "$bin/fuzz_$name" "${flags[@]}" -jobs="$workers" -workers="$workers" \
      -max_total_time=$((minutes * 60)) -artifact_prefix="$dir/artifacts/" -print_final_stats=1 \
      "$dir/corpus" "$bin/corpus/$name" >"$dir/run.log" 2>&1) || true
  end=$(date -u +%s)
  # Each job's log ends with its count of runs (stat::number_of_executed_units, also after a
  # finding); a job cut short without it counts with its last "#N" line.
  local runs=0 n log
  for log in "$dir"/fuzz-*.log; do
    [ -f "$log" ] || continue
    n=$(sed -n 's/^stat::number_of_executed_units: *\([0-9]*\).*/\1/p' "$log" | tail -1)
    [ -n "$n" ] || n=$(grep -oE '^#[0-9]+' "$log" | tail -1 | tr -d '#')
    runs=$((runs + ${n:-0}))
  done
  local findings
  findings=$(find "$dir/artifacts" -type f | wc -l)
  printf 'target=%s minutes=%s seconds=%s workers=%s runs=%s findings=%s\n' \
    "$name" "$minutes" "$((end - start))" "$workers" "$runs" "$findings" | tee "$dir/summary"
}

run() {
  local which=${1:?target or all} minutes=${2:?minutes} workers=${3:-4}
  # FUZZ_SKIP_BUILD=1 keeps the binaries as they are (campaigns side by side).
  [ "${FUZZ_SKIP_BUILD:-0}" = 1 ] || build_preset
  if [ "$which" = all ]; then
    for name in $(targets); do run_one "$name" "$minutes" "$workers"; done
  else
    targets | grep -qx "$which" || { echo "fuzz: no target $which" >&2; exit 2; }
    run_one "$which" "$minutes" "$workers"
  fi
}

# Edges covered per source file of the project, from libFuzzer's -print_coverage list.
coverage() {
  local name=${1:?target}
  shift
  targets | grep -qx "$name" || { echo "fuzz: no target $name" >&2; exit 2; }
  local inputs=("$@")
  if [ ${#inputs[@]} -eq 0 ]; then
    inputs=("$bin/corpus/$name")
    [ -d "$build/runs/$name/corpus" ] && inputs+=("$build/runs/$name/corpus")
  fi
  mapfile -t flags < <(flags_of "$name")
  local log="$build/coverage_$name.log"
  TMPDIR=$(new_scratch)
  scratch_folders+=("$TMPDIR")
  export TMPDIR
  "$bin/fuzz_$name" "${flags[@]}" -runs=0 -print_coverage=1 "${inputs[@]}" >"$log" 2>&1 || true
  grep -E '^#[0-9]+[[:space:]]+(INITED|DONE)' "$log" | tail -1 || true
  awk -v root="$root/" '
    /^(COVERED|UNCOVERED)_FUNC:/ {
      split($0, parts, "edges: "); split(parts[2], edge, "[/ ]");
      file = $NF; sub(/:[0-9]+$/, "", file);
      if (index(file, root) != 1) next;
      file = substr(file, length(root) + 1);
      while (sub(/[^\/]+\/\.\.\//, "", file)) {}
      covered[file] += edge[1]; total[file] += edge[2]; all_covered += edge[1]; all_total += edge[2];
    }
    END {
      for (f in total) printf "%6d / %-6d %5.1f%%  %s\n", covered[f], total[f], 100 * covered[f] / total[f], f | "sort -k4";
      close("sort -k4");
      if (all_total) printf "%6d / %-6d %5.1f%%  (all project sources)\n", all_covered, all_total, 100 * all_covered / all_total;
    }' "$log"
}

case "${1:-}" in
  list)
    # The list the fuzz folder's CMake file holds (set(fuzz_targets ...)).
    awk '/^set\(fuzz_targets/ {on = 1; next} on {last = /\)/; gsub(/\)/, ""); for (i = 1; i <= NF; i++) print $i; if (last) on = 0}' \
      fuzz/CMakeLists.txt ;;
  check) check ;;
  run) shift; run "$@" ;;
  coverage) shift; coverage "$@" ;;
  *) sed -n '2,16p' "$0"; exit 2 ;;
esac
