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
# Beside the header goes "<header>.sum", a checksum of what it was made from that names no
# folder of this clone: the cache hashes it in place of the header's bytes
# (CCACHE_PCH_EXTSUM), so the objects compiled with it still come from the
# cache in every clone.
here="$PWD/"
base="${CCACHE_BASEDIR%/}"
prev=
pch=
depfile=
for a in "$@"; do
  if [ "$prev" = "-o" ]; then
    case "$a" in *.pch) pch="$a" ;; esac
  fi
  if [ "$prev" = "-MF" ]; then depfile="$a"; fi
  prev="$a"
done
if [ -n "$pch" ]; then
  rm -f "$pch.sum"
  ccache "$@" || exit
  [ -n "$depfile" ] && [ -f "$depfile" ] || exit 0
  # The command and each file the header was made from (by its contents), with the folders of
  # this clone and its build left out of their names.
  {
    printf '%s\n' "$@"
    sed -e 's/\\$//' "$depfile" | tr ' ' '\n' | sed -e '/^$/d' -e '/:$/d' | xargs -r -d '\n' sha256sum
  } | sed -e "s|$here||g" ${base:+-e "s|$base|@sources@|g"} | sha256sum | cut -d' ' -f1 > "$pch.sum.tmp" &&
    mv "$pch.sum.tmp" "$pch.sum"
  exit 0
fi
args=()
for a in "$@"; do
  case "$a" in
    "$here"*) args+=("${a#"$here"}") ;;
    *) args+=("$a") ;;
  esac
done
exec ccache "${args[@]}"
