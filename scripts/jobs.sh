# Sourced by the build and test scripts: sets corvane_jobs to the number of jobs to run at once.
# CORVANE_JOBS, when it is a whole number from 1 up, is used as given; otherwise (unset, empty or
# not a count) the number of cores this process may run on, which respects taskset and cgroups.
corvane_jobs="$(nproc 2>/dev/null || echo 1)"
if [ -n "${CORVANE_JOBS:-}" ]; then
  if [[ "$CORVANE_JOBS" =~ ^[0-9]+$ ]] && [ "$((10#$CORVANE_JOBS))" -ge 1 ]; then
    corvane_jobs="$((10#$CORVANE_JOBS))"
  else
    echo "CORVANE_JOBS=\"$CORVANE_JOBS\" is not a job count; using $corvane_jobs (the cores available)" >&2
  fi
fi
