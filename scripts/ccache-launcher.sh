#!/usr/bin/env bash
# The compiler launcher of every build when ccache is installed. CMake names the precompiled
# header of a target by its absolute path behind "-Xclang", where ccache does not see a path and
# so cannot make it relative to CCACHE_BASEDIR; every clone of the sources then missed the cache
# for every file of the sanitized trees. Compiles run in the build folder, so each argument that
# names a file below it is passed relative to it, and the cache serves every clone alike.
here="$PWD/"
args=()
for a in "$@"; do
  case "$a" in
    "$here"*) args+=("${a#"$here"}") ;;
    *) args+=("$a") ;;
  esac
done
exec ccache "${args[@]}"
