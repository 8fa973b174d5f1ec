#!/usr/bin/env bash
# The compiler launcher of every build when ccache is installed. CMake names the precompiled
# header of a target by its absolute path behind "-Xclang", where ccache does not see a path and
# so cannot make it relative to CCACHE_BASEDIR; every clone of the sources then missed the cache
# for every file of the sanitized trees. Compiles run in the build folder, so each argument that
# names a file below it is passed relative to it, and the cache serves every clone alike.
#
# Making a precompiled header is the exception: clang writes into it the absolute path of each
# header it was made from and opens those files again wherever the header is used, so one served
# from another clone's compile fails ("malformed or corrupted AST file") once that clone is gone.
# Those compiles keep their absolute paths, so the cache serves them only to the same folder.
here="$PWD/"
prev=
for a in "$@"; do
  if [ "$prev" = "-o" ]; then
    case "$a" in *.pch) exec ccache "$@" ;; esac
  fi
  prev="$a"
done
args=()
for a in "$@"; do
  case "$a" in
    "$here"*) args+=("${a#"$here"}") ;;
    *) args+=("$a") ;;
  esac
done
exec ccache "${args[@]}"
