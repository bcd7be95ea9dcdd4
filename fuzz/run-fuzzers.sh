#!/usr/bin/env bash
# Runs each fuzzer for a bounded time on a scratch copy of its corpus (new inputs never land in
# the source tree) and reports the executions. A crash or a sanitizer report fails the run; the
# input that caused it is kept in the build folder.
#   run-fuzzers.sh FUZZER_BUILD_DIR CORPUS_DIR SECONDS_PER_FUZZER...  (one number per fuzzer, in order)
set -euo pipefail
bin=$1 corpora=$2
shift 2
fuzzers=(box_open json_answer)
work=$(mktemp -d "${TMPDIR:-/tmp}/brimtel-fuzz.XXXXXX")
trap 'rm -rf "$work"' EXIT
total=0
status=0
for i in "${!fuzzers[@]}"; do
  name=${fuzzers[$i]}
  seconds=${1:-30}
  shift || true
  mkdir -p "$work/$name"
  log="$work/$name.log"
  if ! ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 "$bin/${name}_fuzzer" \
      -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 -max_len=65536 -print_final_stats=1 \
      -artifact_prefix="$bin/${name}-" "$work/$name" "$corpora/$name" >"$log" 2>&1; then
    status=1
    tail -n 60 "$log"
    echo "fuzzer $name failed; the input is kept as $bin/${name}-*"
  fi
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  echo "fuzzer $name: ${runs:-0} executions in $seconds s, $(ls "$work/$name" | wc -l) new inputs"
  total=$((total + ${runs:-0}))
done
echo "fuzz executions: $total"
exit $status
