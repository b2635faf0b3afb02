#!/usr/bin/env bash
# Builds the fuzz targets of fuzz/ (clang, libFuzzer, address and undefined-behaviour checks) in
# build-fuzz and runs each of them: the long form 10 000 000 executions per target, the short form
# (--short, run by ./test.sh) a few seconds each. Every run starts with the seed corpus of
# fuzz/corpus/<target> (inputs that once broke something stay there as regression cases); what a run
# adds goes to build-fuzz/corpus/<target>, a crashing input to build-fuzz/crashes/.
#
#   scripts/fuzz.sh [--short] [--runs N] [--parallel] [--jobs N] [target ...]
#
# --parallel runs the targets side by side instead of one after another (on a machine to spare).
# --jobs N spreads each target's run over N worker processes (libFuzzer's fork mode); the count of
# executions is then theirs together.
set -euo pipefail
cd "$(dirname "$0")/.."

runs=10000000
seconds=0
parallel=0
jobs=1
targets=()
while [[ $# -gt 0 ]]; do
    case "$1" in
    --short) seconds=4; shift ;;
    --runs) runs="$2"; shift 2 ;;
    --parallel) parallel=1; shift ;;
    --jobs) jobs="$2"; shift 2 ;;
    inifile | entryname | restore | template) targets+=("$1"); shift ;;
    *) echo "unknown argument: $1" >&2; exit 2 ;;
    esac
done
[[ ${#targets[@]} -gt 0 ]] || targets=(inifile entryname restore template)
command -v clang++ >/dev/null || { echo "clang++ is needed (scripts/install-deps)" >&2; exit 2; }

launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S . -B build-fuzz -G Ninja -DQINGHE_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang "${launcher[@]}" >/dev/null
cmake --build build-fuzz

# A small quarantine keeps the address checks from touching fresh memory on every input, which
# costs more than the targets themselves; use-after-free is still caught within it. The targets
# allocate on every line they read, so recording a deep stack per allocation and filling each new
# block were most of the run time: a crash found is re-run by hand for the full stacks.
export ASAN_OPTIONS="${ASAN_OPTIONS:-quarantine_size_mb=16:malloc_context_size=2:max_malloc_fill_size=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1}"
mkdir -p build-fuzz/crashes build-fuzz/logs

run_target() {
    local t="$1" limit
    mkdir -p "build-fuzz/corpus/$t"
    if [[ $seconds -gt 0 ]]; then limit=(-max_total_time="$seconds"); else limit=(-runs="$runs"); fi
    [[ $jobs -gt 1 ]] && limit+=(-fork="$jobs")
    local start=$SECONDS rc=0
    "build-fuzz/fuzz/fuzz_$t" "${limit[@]}" -print_final_stats=1 -max_len=8192 -timeout=20 -rss_limit_mb=2048 \
        -artifact_prefix="build-fuzz/crashes/$t-" "build-fuzz/corpus/$t" "fuzz/corpus/$t" \
        >"build-fuzz/logs/$t.log" 2>&1 || rc=$?
    local executed
    executed="$(sed -n 's/^stat::number_of_executed_units: *//p' "build-fuzz/logs/$t.log" | tail -1)"
    # Fork mode prints no final stats: its last progress line counts the workers' executions.
    if [[ $jobs -gt 1 ]]; then
        executed="$(sed -n 's/^INFO: fuzzed for \([0-9]*\) iterations.*/\1/p' "build-fuzz/logs/$t.log" | tail -1)"
        [[ -n $executed ]] || executed="$(sed -n 's/^#\([0-9]*\): cov.*/\1/p' "build-fuzz/logs/$t.log" | tail -1)"
    fi
    if [[ $rc -eq 0 ]]; then
        echo "fuzz $t: ${executed:-0} executions in $((SECONDS - start)) s, 0 crashes"
    elif grep -q 'libFuzzer: run interrupted' "build-fuzz/logs/$t.log"; then
        echo "fuzz $t: stopped by hand after ${executed:-?} executions in $((SECONDS - start)) s, 0 crashes"
        rc=0
    else
        echo "fuzz $t: CRASH after ${executed:-?} executions in $((SECONDS - start)) s (build-fuzz/logs/$t.log):"
        grep -E 'ERROR|check failed|runtime error|Test unit written' "build-fuzz/logs/$t.log" | head -5 | sed 's/^/    /'
    fi
    return $rc
}

failures=0
if [[ $parallel -eq 1 ]]; then
    pids=()
    for t in "${targets[@]}"; do
        run_target "$t" &
        pids+=($!)
    done
    for pid in "${pids[@]}"; do wait "$pid" || failures=$((failures + 1)); done
else
    for t in "${targets[@]}"; do run_target "$t" || failures=$((failures + 1)); done
fi
echo "fuzz: ${#targets[@]} targets, $failures with a crash"
[[ $failures -eq 0 ]]
