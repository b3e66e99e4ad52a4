#!/usr/bin/env bash
# The lifetime tests of the network clients under valgrind's memcheck: any read or write of freed
# or unowned memory, in our code or in Qt's threads, fails the run (leaks are LeakSanitizer's job).
# Usage: valgrind_lifetimes.sh LIFETIME_TESTS [gtest arguments]   (the build of preset plain;
# scripts/test makes it)
set -euo pipefail
program="$1"
[ -x "$program" ] || { echo "no $program: build it with cmake --preset plain && cmake --build --preset plain" >&2; exit 1; }
command -v valgrind >/dev/null || { echo "valgrind is not installed: run scripts/bootstrap" >&2; exit 1; }

export QT_QPA_PLATFORM=offscreen
# valgrind runs one thread at a time; fair scheduling lets the network thread run between the main
# thread's steps as it would on a machine of several cores
exec valgrind --tool=memcheck --error-exitcode=70 --leak-check=no --fair-sched=yes \
  --num-callers=30 --quiet "$program" "${@:2}"
