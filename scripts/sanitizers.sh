# Sourced by the scripts that run sanitized programs (test.sh, explore.sh): the environment they
# run them in. Needs $here, the source folder.
# Reports are fatal. Leak detection stays on; the suppressions name only the libraries (Mesa,
# LLVM, fontconfig, ...) whose own start-up allocations are never freed. Every test process has a
# home folder of its own; the software GL driver's shader cache is shared instead, in the tree, so
# that each shader is compiled once for the whole run and not again in every test process.
# Stacks are not symbolized while the tests run: the suppressions name modules, which a stack's
# addresses give without a symbolizer, whereas symbolizing started llvm-symbolizer at the exit of
# every process whose leak check met a suppressed allocation. A test that fails is run once more
# with its stacks symbolized, for a readable report (symbolized_options).
# intercept_tls_get_addr=0: this toolchain's runtime (LLVM before 17) takes a dynamic TLS block
# that glibc (2.25 on) allocates with malloc at 16 bytes into a page for an old glibc's block and
# reads a start and size for it from the allocator's chunk header in front; the leak check at exit
# then scans that made-up range of every thread still running (the GL driver's threads, the main
# thread) and its stop-the-world tracer crashes ("Tracer caught signal 11"), always in the same
# tests, whose allocations always fall the same way. Without the interception those blocks are
# scanned as what they are, heap blocks reached from the thread's own TLS.
# allocator_release_to_os_interval_ms=-1: the allocator keeps the memory it has freed instead of
# handing it back to the system every few seconds, only to fault it in again page by page (with
# a flush of every processor's address cache for each hand-back) as soon as it is reused: the
# program-level tests took 9 % less processor time so. The quarantine that finds a use after free
# is left at its default size.
# LP_NUM_THREADS=0: the software GL driver rasterizes on the thread that hands it the frame
# instead of on rasterizer threads of its own (one per processor). ctest runs as many tests at
# once as there are processors, so the rasterizer threads only took turns with the other tests
# and cost their hand-overs: drawn frames took about 6 % more processor time with them. The
# pictures are the same.
sanitizer_options() {
  export SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null SDL_AUDIODRIVER=dummy
  export LP_NUM_THREADS="${LP_NUM_THREADS:-0}"
  export MESA_SHADER_CACHE_DIR="$1/mesa-shader-cache"
  export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1:abort_on_error=0:detect_stack_use_after_return=0:intercept_tls_get_addr=0:symbolize=0:allocator_release_to_os_interval_ms=-1"
  export LSAN_OPTIONS="suppressions=$here/tests/sanitizers/lsan.supp:print_suppressions=0"
  export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
  export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$here/tests/sanitizers/tsan.supp"
}
symbolized_options() {
  export ASAN_OPTIONS="${ASAN_OPTIONS/symbolize=0/symbolize=1}"
}
