#!/bin/sh
# Builds GO-MEMLET if needed and starts it in its own working directory.
#
#   scripts/run.sh            works in ~/gomemlet
#   GOMEMLET_HOME=dir scripts/run.sh   works in dir instead
#
# The program keeps its files (GOMEMLET.CTL, GOMEMLET.WRK, PRN, the memlet
# file) in the current directory and needs GOMEMLET.HLP there, so this script
# makes that directory, keeps the help text in it up to date and runs there.
set -eu
src=$(cd "$(dirname "$0")/.." && pwd)
build="$src/build"
work=${GOMEMLET_HOME:-"$HOME/gomemlet"}

"$src/scripts/install-deps.sh"

# Configure once; after that cmake --build only rebuilds what changed.
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$src" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
echo "Building GO-MEMLET in $build ..." >&2
jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc 2>/dev/null || echo 2)}
# Everything that `cmake --install build` installs, so that can follow.
cmake --build "$build" -j "$jobs" --target gomemlet_installed >/dev/null

mkdir -p "$work"
if [ ! -f "$work/GOMEMLET.HLP" ] || [ "$src/GOMEMLET.HLP" -nt "$work/GOMEMLET.HLP" ]; then
  cp "$src/GOMEMLET.HLP" "$work/GOMEMLET.HLP"
fi

cd "$work"
exec "$build/gomemlet"
