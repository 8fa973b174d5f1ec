# Sourced by the build and test scripts: the settings they share, checked once.
# corvane_jobs: the number of jobs to run at once. CORVANE_JOBS when it is a whole number from 1
# up; otherwise (unset, empty or not a count) the number of cores this process may run on, which
# respects taskset and cgroups.
corvane_jobs="$(nproc 2>/dev/null || echo 1)"
if [ -n "${CORVANE_JOBS:-}" ]; then
  if [[ "$CORVANE_JOBS" =~ ^[0-9]+$ ]] && [ "$((10#$CORVANE_JOBS))" -ge 1 ]; then
    corvane_jobs="$((10#$CORVANE_JOBS))"
  else
    echo "CORVANE_JOBS=\"$CORVANE_JOBS\" is not a job count; using $corvane_jobs (the cores available)" >&2
  fi
fi
# corvane_fuzz_seconds: how long each fuzz target runs, CORVANE_FUZZ_SECONDS when it is a whole
# number (0 skips the fuzz targets), else 20.
corvane_fuzz_seconds=20
if [ -n "${CORVANE_FUZZ_SECONDS:-}" ]; then
  if [[ "$CORVANE_FUZZ_SECONDS" =~ ^[0-9]+$ ]]; then
    corvane_fuzz_seconds="$((10#$CORVANE_FUZZ_SECONDS))"
  else
    echo "CORVANE_FUZZ_SECONDS=\"$CORVANE_FUZZ_SECONDS\" is not a number of seconds; using 20" >&2
  fi
fi
