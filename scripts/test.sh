#!/usr/bin/env bash
# Installs what is missing, then builds and runs every check headless:
# - one clang tree (build-asan/) with AddressSanitizer and UndefinedBehaviorSanitizer in every
#   library, which holds the tests, the benchmarks (built, not run) and the fuzz targets of the
#   file and message readers;
# - the fuzz targets, side by side (as many at a time as jobs), each for CORVANE_FUZZ_SECONDS
#   (default 20; 0 skips them) of processor time, beside the tests at the lowest priority;
# - every test of that tree but those that start the whole simulator (below), leak detection on,
#   up to eight tests of a suite in one process (cmake/corvane.cmake, CORVANE_SUITE_PROCESSES):
#   each library's own tests, the soak of eight session stacks on ENet loopback, and the explorer,
#   which flies and clicks through the whole program at random on a few fixed seeds
#   (ExplorerRun.*, tools/explorer) and in its scenarios, so that the sanitizers watch the paths a
#   pilot takes;
# - the suites whose code runs threads of its own (USB reader, hidraw, sound), built once more
#   with ThreadSanitizer (build-tsan/), and their tests;
# - from a plain tree of its own (build-plain/), the tests that start the whole simulator
#   (labelled "program": the flights, screens, dialogs and pictures of the program in the test's
#   own process, in tests/app/*; labelled "serial": sessions of several programs on the real clock,
#   SessionProcesses.*), which take about a third of their sanitized time there; the eight-program
#   session last, on a free machine.
# Any sanitizer report fails its test or fuzz target, and so the run. The output ends with the
# time each phase took and the ten slowest tests. CORVANE_JOBS sets the number of jobs (default:
# the cores available).
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
. "$here/scripts/jobs.sh"
export CORVANE_JOBS="$corvane_jobs"
fuzz_seconds="$corvane_fuzz_seconds"
export CORVANE_FUZZ_SECONDS="$corvane_fuzz_seconds"

# Each phase is timed; the table is printed when the run ends, also when a phase fails.
phase_names=()
phase_times=()
phase_results=()
run_start=$SECONDS
phase() {
  local name="$1" start=$SECONDS rc=0
  shift
  echo "=== $name"
  "$@" || rc=$?
  phase_names+=("$name")
  phase_times+=($((SECONDS - start)))
  if [ "$rc" -eq 0 ]; then phase_results+=("passed"); else phase_results+=("FAILED"); fi
  return "$rc"
}
# The run's exit status is the one it ended with, whatever printing the table meets.
print_phases() {
  local rc="${1:-$?}" i total=$((SECONDS - run_start))
  set +e +o pipefail
  echo
  echo "Phase times ($corvane_jobs jobs):"
  for i in "${!phase_names[@]}"; do
    printf '  %-60s %3d:%02d  %s\n' "${phase_names[$i]}" $((phase_times[i] / 60)) $((phase_times[i] % 60)) \
      "${phase_results[$i]}"
  done
  printf '  %-60s %3d:%02d  %s\n' "total" $((total / 60)) $((total % 60)) \
    "$([ "$rc" -eq 0 ] && echo passed || echo FAILED)"
  echo
  echo "Slowest tests:"
  slowest_tests "${asan:-}/ctest-output.txt" "${tsan:-}/ctest-output.txt" "${plain:-}/ctest-output.txt" \
    "${plain:-}/program-output.txt" |
    while read -r seconds name; do printf '  %-80s %7.1f s\n' "$name" "$seconds"; done
  if [ -d "${asan:-}/gtest-results" ] || [ -d "${tsan:-}/gtest-results" ]; then
    echo
    echo "Tests run grouped (GoogleTest's reports):"
    grouped_counts "${asan:-}"
    grouped_counts "${tsan:-}"
  fi
  exit "$rc"
}
trap print_phases EXIT
background_pids=()
trap 'exit 130' INT
trap 'exit 143' TERM

phase "packages" "$here/scripts/deps.sh"

# The sanitizers' settings of every run (scripts/sanitizers.sh).
. "$here/scripts/sanitizers.sh"

# ctest starts the tests it expects to take longest first, so that both processors stay busy to
# the end instead of waiting on a long test started last. It learns each test's time in the tree
# (Testing/Temporary/CTestCostData.txt, "<test> <runs> <seconds>" a line); a tree without that
# file starts from tests/ctest-costs.txt: first the tests that run alone (SessionProcesses.*,
# RUN_SERIAL), so that they run at the start instead of making the processors wait for them
# half-way, then every other test with its seconds in the tree it runs in (the "program" tests'
# from the plain tree, the others' from the sanitized one). Refresh it from those trees' files
# after a run.
seed_test_costs() {
  local costs="$1/Testing/Temporary/CTestCostData.txt"
  if [ ! -f "$costs" ] && [ -f "$here/tests/ctest-costs.txt" ]; then
    mkdir -p "$(dirname "$costs")"
    cp "$here/tests/ctest-costs.txt" "$costs"
  fi
}

# The ten tests that took longest in this run, from the output of the ctest runs given and, for
# the tests that ran grouped in a process (CORVANE_SUITE_PROCESSES), from GoogleTest's report of
# each group (<tree>/gtest-results/<group>.xml) instead of the group's ctest time.
slowest_tests() {
  local f tree seconds name
  for f in "$@"; do
    [ -f "$f" ] || continue
    tree="$(dirname "$f")"
    sed -n 's/^.*Test *#[0-9]*: \([^ ]*\) .* \([0-9][0-9.]*\) sec$/\2 \1/p' "$f" |
      while read -r seconds name; do
        [ -f "$tree/gtest-results/${name//\//_}.xml" ] || echo "$seconds $name ($(basename "$tree"))"
      done
    if [ -d "$tree/gtest-results" ]; then
      cat "$tree"/gtest-results/*.xml 2>/dev/null |
        sed -n 's/^ *<testcase name="\([^"]*\)".* time="\([0-9.]*\)".* classname="\([^"]*\)".*$/\2 \3.\1/p' |
        awk -v tree="$(basename "$tree")" '{printf "%s %s (%s)\n", $1, $2, tree}'
    fi
  done | sort -rn | awk 'NR <= 10'  # reads to the end: no broken pipe for sort
}
# What GoogleTest reports of the tests a tree ran grouped: one line for the counts at the end.
grouped_counts() {
  local tree="$1" groups
  [ -d "$tree/gtest-results" ] || return 0
  groups="$(find "$tree/gtest-results" -name '*.xml' | wc -l)"
  cat "$tree"/gtest-results/*.xml 2>/dev/null |
    awk -v tree="$(basename "$tree")" -v groups="$groups" '
      /^ *<testcase / { run++; open = ($0 !~ /\/>$/); if ($0 ~ /result="skipped"/) skipped++ }
      /^ *<failure / { if (open) failed++; open = 0 }
      END { if (run) printf "  %-12s %d tests in %d processes: %d passed, %d skipped, %d failed\n",
                            tree, run, groups, run - skipped - failed, skipped, failed }'
}

# The one sanitized tree: tests, benchmarks and fuzz targets from the same objects.
asan="${CORVANE_ASAN_BUILD_DIR:-$here/build-asan}"
tsan="${CORVANE_TSAN_BUILD_DIR:-$here/build-tsan}"
plain="${CORVANE_PLAIN_BUILD_DIR:-$here/build-plain}"
# Each tree's ctest output of this run, for the slowest tests at the end.
rm -f "$asan/ctest-output.txt" "$tsan/ctest-output.txt" "$plain/ctest-output.txt" "$plain/program-output.txt"
rm -rf "$asan/gtest-results" "$tsan/gtest-results"
# The tree is configured the same way whatever the fuzz time, so that changing it rebuilds nothing;
# with 0 the fuzz targets are neither built nor run.
clang=(-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++)
# Every tree compiles the sources of a library or test program eight at a time as one file: what
# they include is compiled once a batch instead of once a file (cmake/corvane.cmake).
batches=(-DCORVANE_UNITY_BATCH=8)
# In the sanitized trees, ctest runs up to eight tests of a suite in one process (cmake/corvane.cmake):
# starting and ending an instrumented program cost more than most of its tests.
grouped=(-DCORVANE_SUITE_PROCESSES=ON)
targets=all
if [ "$fuzz_seconds" != "0" ]; then targets="all fuzz_all"; fi
phase "build: sanitized tree (tests, benchmarks, fuzz)" \
  env CORVANE_BUILD_DIR="$asan" CORVANE_TARGETS="$targets" \
  "$here/scripts/build.sh" "${clang[@]}" "${batches[@]}" "${grouped[@]}" -DCORVANE_TESTS=ON -DCORVANE_BENCH=ON \
  -DCORVANE_FUZZ=ON -DCORVANE_SANITIZE=address "$@"

# The GL driver compiles each shader once for the whole run, into the tree's shader cache. The
# session tests, which run programs on the real clock, start first: a short drawn flight fills the
# cache before them, so that their programs do not compile shaders against the clock (on 2 cores a
# fresh tree's first session test missed its timings so). The flight's own result is not a test.
warm_shader_cache() {
  local work
  work="$(mktemp -d)"
  (cd "$work" && ASAN_OPTIONS="$ASAN_OPTIONS:detect_leaks=0" "$asan/program/flightRunner" 2 standard "$work/flight.csv" \
    >"$work/output.txt" 2>&1) || true
  rm -rf "$work"
}
# Every test of the sanitized tree. A failed run shows the failed tests once more, symbolized
# (at most ten of them); they stay failed, and so does the run.
asan_tests() {
  sanitizer_options "$asan"
  seed_test_costs "$asan"
  unique_test_names "$asan" || return 1
  warm_shader_cache
  local status=0
  (cd "$asan" && ctest --output-on-failure --timeout 600 -j "$corvane_jobs" -LE '^(program|serial)$') 2>&1 |
    tee "$asan/ctest-output.txt" || status=$?
  if [ "$status" -ne 0 ]; then symbolized_rerun "$asan"; fi
  return "$status"
}
# A grouped suite's tests are named after the suite: a suite of one name in two test programs
# would give two tests one name, and one report file.
unique_test_names() {
  local twice
  twice="$(cd "$1" && ctest -N | sed -n 's/^ *Test *#[0-9]*: //p' | sort | uniq -d)"
  if [ -n "$twice" ]; then
    echo "Tests of one name in two test programs of $1 (rename the suite in one of them):"
    echo "$twice"
    return 1
  fi
}
symbolized_rerun() {
  local failed="$1/Testing/Temporary/LastTestsFailed.log" pattern
  [ -s "$failed" ] || return 0
  pattern="^($(head -n 10 "$failed" | cut -d: -f2- | sed 's/[][\.*^$+?(){}|]/\\&/g' | paste -sd'|'))\$"
  echo "Failed tests run once more with their stacks symbolized (they stay failed):"
  (cd "$1" && symbolized_options && ctest --output-on-failure --timeout 600 -j "$corvane_jobs" -R "$pattern") || true
}

# The fuzz targets run and two more trees are built while the tests of the sanitized tree run (the
# fuzz targets on through the plain tree's tests), each at the lowest priority in a process group
# of its own: they take the processor time those tests leave unused (while they wait on the
# programs they start, on files, on the real clock, and while the last tests finish) and whatever
# is left once they are done. A fuzz target's time is processor time (scripts/fuzz.sh), so it
# fuzzes as long as it would alone.
# - The suites whose code runs threads of its own, under ThreadSanitizer (build-tsan/). Only their
#   programs are built; ctest's place-holders for the programs not built here are skipped.
# - The plain tree (build-plain/, only what it needs) for the tests that start the whole simulator,
#   which take about a third of their sanitized time there, and the eight-program session test:
#   eight programs on the real clock need more processors than an instrumented run can promise them.
threaded=(test_app_controls test_platform_hid test_engine_sound test_platform_audio)
background_pids=()
# Starts a command in the background at the lowest priority, its output into a file.
in_background() {
  local output="$1"
  shift
  mkdir -p "$(dirname "$output")"
  # A new session is a new scheduling group where the kernel groups by session (autogroup): there a
  # nice value counts only inside the group and the group would take half the processors from the
  # tests, so the group itself is given the lowest priority too.
  setsid bash -c 'echo 19 >/proc/self/autogroup 2>/dev/null; exec nice -n 19 "$@"' background "$@" \
    >"$output" 2>&1 </dev/null &
  background_pids+=($!)
}
background_build() {
  local tree="$1" targets="$2"
  shift 2
  in_background "$tree/build-output.txt" env CORVANE_BUILD_DIR="$tree" CORVANE_TARGETS="$targets" \
    "$here/scripts/build.sh" "$@"
}
fuzz_pid=
if [ "$fuzz_seconds" != "0" ]; then
  in_background "$asan/fuzz-output.txt" env CORVANE_FUZZ_BUILD_DIR="$asan" "$here/scripts/fuzz.sh"
  fuzz_pid="${background_pids[-1]}"
fi
background_build "$tsan" "${threaded[*]}" "${clang[@]}" "${batches[@]}" "${grouped[@]}" -DCORVANE_TESTS=ON \
  -DCORVANE_BENCH=OFF -DCORVANE_FUZZ=OFF -DCORVANE_SANITIZE=thread "$@"
tsan_build_pid="${background_pids[-1]}"
# program_suites: the test programs that hold tests labelled "program" or "serial" (corvane_test).
background_build "$plain" program_suites "${batches[@]}" -DCORVANE_TESTS=ON -DCORVANE_BENCH=OFF -DCORVANE_FUZZ=OFF "$@"
plain_build_pid="${background_pids[-1]}"
stop_background_builds() {
  local pid
  for pid in "${background_pids[@]}"; do kill -- "-$pid" 2>/dev/null || true; done
}
trap 'status=$?; stop_background_builds; print_phases "$status"' EXIT
# The rest of a background command, once the tests are done: its whole output, and its status.
background_rest() {
  local pid="$1" output="$2" rc=0
  wait "$pid" || rc=$?
  cat "$output"
  return "$rc"
}

phase "tests: sanitized tree (fuzz targets and thread-sanitized and plain trees beside)" asan_tests

phase "build: thread-sanitized suites (the rest)" background_rest "$tsan_build_pid" "$tsan/build-output.txt"
tsan_tests() {
  sanitizer_options "$tsan"
  (cd "$tsan" && ctest --output-on-failure --timeout 600 -j "$corvane_jobs" -E '_NOT_BUILT$') 2>&1 |
    tee "$tsan/ctest-output.txt"
}
phase "tests: thread-sanitized suites" tsan_tests

phase "build: plain tree (the rest)" background_rest "$plain_build_pid" "$plain/build-output.txt"
plain_env=(SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null SDL_AUDIODRIVER=dummy
           MESA_SHADER_CACHE_DIR="$plain/mesa-shader-cache")
# The tests that start the whole simulator (the GL driver drawing on the tests' own threads, as in
# the sanitized run): first the sessions of several programs on the real clock, alone, then the
# others longest first; the fuzz targets still running fill what they leave unused. Three
# instrumented programs on two processors fell behind the real clock of a session test.
plain_program_tests() {
  seed_test_costs "$plain"
  (cd "$plain" && env "${plain_env[@]}" LP_NUM_THREADS=0 ctest --output-on-failure --timeout 600 \
    -j "$corvane_jobs" -L '^(program|serial)$' -E '^SessionProcesses\.EightPilotsForTwoMinutes$' \
    --no-tests=error) 2>&1 | tee "$plain/program-output.txt"
}
phase "plain tree: the tests that start the whole simulator" plain_program_tests

if [ -n "$fuzz_pid" ]; then
  phase "fuzz targets (the rest; ${fuzz_seconds}s of processor time each, $corvane_jobs at a time)" \
    background_rest "$fuzz_pid" "$asan/fuzz-output.txt"
fi
# Eight programs in one session on ENet loopback for two minutes of the real clock, once the
# machine is free.
plain_session() {
  (cd "$plain" && env "${plain_env[@]}" \
    ctest --output-on-failure --timeout 600 -R '^SessionProcesses\.EightPilotsForTwoMinutes$') 2>&1 |
    tee "$plain/ctest-output.txt"
}
phase "plain tree: eight programs in a session for two minutes" plain_session
