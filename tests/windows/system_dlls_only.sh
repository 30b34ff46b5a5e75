#!/bin/sh
# Checks that a program of the build for Windows needs no DLL but those of
# Windows itself, so that it runs copied alone (the runtime of mingw-w64,
# libgcc, libstdc++ and winpthread, is linked in). Skipped (77) with a line
# where the cross compiler, and with it the build for Windows, is missing.
# Usage: system_dlls_only.sh EXE...
set -u
objdump=x86_64-w64-mingw32-objdump
if ! command -v "$objdump" >/dev/null 2>&1; then
  echo "SKIPPED: the cross compiler is not installed (scripts/install-deps --windows installs it)"
  exit 77
fi
status=0
for exe in "$@"; do
  if [ ! -f "$exe" ]; then
    echo "$exe is missing: make windows builds it"
    status=1
    continue
  fi
  dlls=$("$objdump" -p "$exe" | sed -n 's/^[[:space:]]*DLL Name: //p')
  [ -n "$dlls" ] || { echo "$exe: no DLL named at all"; status=1; }
  for dll in $dlls; do
    case $(printf '%s' "$dll" | tr '[:upper:]' '[:lower:]') in
      kernel32.dll | msvcrt.dll | advapi32.dll | shell32.dll | user32.dll | \
        gdi32.dll | comdlg32.dll) ;;
      *) echo "$exe needs $dll, which Windows does not have"; status=1 ;;
    esac
  done
done
exit $status
