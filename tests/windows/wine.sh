#!/bin/sh
# Runs the build for Windows under Wine, for CTest (tests/windows.cmake):
#   wine.sh start PREFIX          makes the Wine prefix PREFIX (a first start
#                                 takes about 20 s), shared by the tests, and
#                                 keeps its wineserver running; where Xvfb is
#                                 installed, on an X display of its own, whose
#                                 name (":N") it writes to PREFIX/display for
#                                 the tests of the window (Wine's desktop
#                                 takes the display it was started on)
#   wine.sh stop PREFIX           ends its wineserver and its X server, and
#                                 removes it
#   wine.sh run PREFIX EXE ARG... runs EXE with ARGs, in the current
#                                 directory, on the prefix's display if it
#                                 has one, and exits with its status
# Where Wine, or the cross compiler and with it the build for Windows, is
# missing, says so on one line and exits 77, which CTest counts as skipped;
# a build for Windows that is missing beside its compiler fails.
set -u
what=$1 prefix=$2
shift 2
export WINEPREFIX="$prefix" WINEDEBUG=-all
# Wine takes the prefix's own display (start), never the caller's.
unset DISPLAY

skip() {
  echo "SKIPPED: $1 (scripts/install-deps --windows installs it)"
  exit 77
}
command -v wine >/dev/null 2>&1 || skip "Wine is not installed"
[ -x /usr/lib/wine/wine64 ] || skip "wine64 is not installed"

case "$what" in
  start)
    rm -rf "$prefix"
    # The server stays up until stop, so that each run after the first
    # starts in a tenth of a second, not in one and a half; started first,
    # since a second server cannot start beside wineboot's.
    # Its descriptors lead nowhere, or CTest would wait for it.
    mkdir -p "$prefix" || exit 1
    if command -v Xvfb >/dev/null 2>&1; then
      # Xvfb finds a free display and writes its number to the file.
      Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset \
        3>"$prefix/display.number" </dev/null >/dev/null 2>&1 &
      echo $! >"$prefix/xvfb.pid"
      tries=0
      while [ ! -s "$prefix/display.number" ] && [ $tries -lt 100 ]; do
        sleep 0.1
        tries=$((tries + 1))
      done
      if [ -s "$prefix/display.number" ]; then
        DISPLAY=:$(head -n 1 "$prefix/display.number")
        echo "$DISPLAY" >"$prefix/display"
        export DISPLAY
      else
        echo "wine.sh: Xvfb gave no display; Wine starts without one" >&2
      fi
    fi
    wineserver -p </dev/null >/dev/null 2>&1 &&
      wine wineboot -i </dev/null >/dev/null 2>&1
    status=$?
    unset DISPLAY
    [ $status -eq 0 ] || echo "wine.sh: wineboot failed ($status) in $prefix" >&2
    exit $status ;;
  stop)
    wineserver -k >/dev/null 2>&1
    [ -s "$prefix/xvfb.pid" ] && kill "$(cat "$prefix/xvfb.pid")" 2>/dev/null
    rm -rf "$prefix"
    exit 0 ;;
  run)
    exe=$1
    shift
    if [ ! -f "$exe" ]; then
      command -v x86_64-w64-mingw32-g++-posix >/dev/null 2>&1 ||
        skip "the cross compiler x86_64-w64-mingw32-g++-posix is not installed, so $exe is not built"
      echo "wine.sh: $exe is missing: make windows builds it" >&2
      exit 1
    fi
    # On the prefix's own display where it has one, which windows need.
    if [ -s "$prefix/display" ]; then
      DISPLAY=$(cat "$prefix/display")
      export DISPLAY
    fi
    exec wine "$exe" "$@" ;;
esac
echo "usage: wine.sh start|stop|run PREFIX [EXE ARG...]" >&2
exit 2
