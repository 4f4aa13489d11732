#!/bin/sh
# The README's first steps on a clean clone of the committed sources, in
# order: scripts/run.sh builds and starts the program (which, with no
# terminal here, refuses to start and says why), then `cmake --install
# build` installs all it names.
#   readme_path_test.sh SOURCE_DIR
set -eu
src=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

git clone -q "$src" "$tmp/clone"
# Ninja when it is there (cmake reads CMAKE_GENERATOR), and few jobs: the
# test runs beside others.
if command -v ninja >/dev/null 2>&1; then export CMAKE_GENERATOR=Ninja; fi
export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-4}

status=0
GOMEMLET_HOME="$tmp/home" "$tmp/clone/scripts/run.sh" </dev/null >"$tmp/out" 2>"$tmp/err" || status=$?
if [ "$status" -ne 1 ] || ! grep -qx "gomemlet: standard input is not a terminal" "$tmp/err"; then
  echo "run.sh: status $status, expected 1 and the refusal on stderr:" >&2
  cat "$tmp/err" >&2
  exit 1
fi
[ -f "$tmp/home/GOMEMLET.HLP" ] || { echo "run.sh did not copy the help text" >&2; exit 1; }

cmake --install "$tmp/clone/build" --prefix "$tmp/prefix" >"$tmp/install.log" 2>&1 ||
  { cat "$tmp/install.log" >&2; exit 1; }
for f in bin/gomemlet bin/gomemlet-tool share/gomemlet/GOMEMLET.HLP share/man/man1/gomemlet.1 \
         share/man/man1/gomemlet-tool.1 share/doc/gomemlet/gomemlet-tool.md \
         share/doc/gomemlet/gomemlet-notify.service; do
  [ -f "$tmp/prefix/$f" ] || { echo "not installed: $f" >&2; exit 1; }
done
# Both pages read as manual pages from where they are installed.
if command -v man >/dev/null 2>&1; then
  for page in gomemlet gomemlet-tool; do
    MANPATH="$tmp/prefix/share/man" man "$page" 2>/dev/null | grep -q "$page" ||
      { echo "man $page does not show the installed page" >&2; exit 1; }
  done
fi
"$tmp/prefix/bin/gomemlet" --version | grep -q "^gomemlet " || { echo "installed program does not run" >&2; exit 1; }
echo "README path: run.sh then cmake --install: ok"
