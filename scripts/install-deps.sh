#!/bin/sh
# Installs, from Debian's packages, whatever the build and the tests need
# that this machine lacks.
set -eu
need=""
command -v cmake >/dev/null 2>&1 || need="$need cmake"
command -v g++ >/dev/null 2>&1 || need="$need g++"
[ -f /usr/include/gtest/gtest.h ] || need="$need libgtest-dev"
[ -f /usr/include/gmock/gmock.h ] || need="$need libgmock-dev"
[ -f /usr/include/benchmark/benchmark.h ] || need="$need libbenchmark-dev"
[ -f /usr/include/sqlite3.h ] || need="$need libsqlite3-dev"
command -v tmux >/dev/null 2>&1 || need="$need tmux"
command -v remind >/dev/null 2>&1 || need="$need remind"
# The tests run the program with the clock they mean.
command -v faketime >/dev/null 2>&1 || need="$need faketime"
ls /usr/lib/*/faketime/libfaketime.so.1 >/dev/null 2>&1 || need="$need libfaketime"
/usr/bin/python3 -c "import dateutil" >/dev/null 2>&1 || need="$need python3-dateutil"
if [ -n "$need" ]; then
  if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi
  $sudo apt-get update -qq || true
  # shellcheck disable=SC2086
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq $need
fi
