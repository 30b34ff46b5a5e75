#!/bin/sh
# Checks that the layers' arrows point down only: engine/ includes nothing
# from shell/, platform/, cli/, mail/ or tests/; mail/ nothing from shell/,
# platform/, cli/ or tests/; platform/ (the class library's shapes, and
# beneath them the stand-in, platform/linux/, and Windows' glue,
# platform/win32/) nothing from engine/, shell/, cli/, mail/ or tests/, the
# shapes nothing of a system but its API's names, the systems nothing of the
# shapes but in their programs' entry points, and neither system of the
# other; cli/ nothing from shell/, platform/ or tests/ and shell/ nothing from cli/
# or tests/ (the two faces stand side by side) nor of a system but through the
# API's names (one source for Linux and Windows); and the tarvik-cli binary
# holds none of the window system's drawing or window calls, and no GMime
# (the window and tarvik-cli-mail use the mail layer; the classic verbs stay
# light).
# Usage: check_layers.sh SOURCE_DIR TARVIK_CLI
set -u
top=$1
cli=$2
status=0

up() {  # FOLDER PATTERN: the includes in FOLDER that reach above it
  grep -nE "#include *\"($2)/" "$top/$1"/*.h "$top/$1"/*.cc 2>/dev/null
}

if hits=$(up engine 'shell|platform|cli|mail|tests'); then
  echo "engine/ includes from above it:"; echo "$hits"; status=1
fi
if hits=$(up mail 'shell|platform|cli|tests'); then
  echo "mail/ includes from above it:"; echo "$hits"; status=1
fi
for dir in platform platform/linux platform/win32; do
  if hits=$(up $dir 'engine|shell|cli|mail|tests'); then
    echo "$dir/ includes from above it:"; echo "$hits"; status=1
  fi
done
# The class library's shapes reach the system through the names of its API
# (platform/user.h, gdi.h, ...: the selectors, the only ones that name a
# system) and platform/system.h; the two systems never meet; and a system
# reaches the shapes only from its program's entry point, which calls WinMain.
if hits=$(grep -nE '#include *"platform/(linux|win32)/' "$top"/platform/*.cc); then
  echo "platform/ reaches into a system past its API:"; echo "$hits"; status=1
fi
if hits=$(up platform/linux 'platform/win32'; up platform/win32 'platform/linux'); then
  echo "the stand-in and Windows' glue include each other:"; echo "$hits"; status=1
fi
for dir in platform/linux platform/win32; do
  if hits=$(grep -nE '#include *"platform/(application|controls|file_dialog|window)\.h"' \
              "$top/$dir"/*.h "$top/$dir"/*.cc 2>/dev/null | grep -vE '/(desktop_)?main\.cc:'); then
    echo "$dir/ includes the class library above it:"; echo "$hits"; status=1
  fi
done
if hits=$(up cli 'shell|platform|tests'); then
  echo "cli/ includes from the window or the tests:"; echo "$hits"; status=1
fi
if hits=$(up shell 'cli|tests|platform/linux|platform/win32'); then
  echo "shell/ includes from tarvik-cli, the tests or a system past its API:"
  echo "$hits"; status=1
fi
syms=$(nm -C "$cli") || { echo "cannot read the symbols of $cli"; exit 1; }
if hits=$(printf '%s\n' "$syms" | grep -wE 'BitBlt|LoadBitmap|CreateWindow|MessageBox|TMyWindow|TWindow'); then
  echo "tarvik-cli links window-system code:"; echo "$hits"; status=1
fi
if printf '%s\n' "$syms" | grep -q 'g_mime_'; then
  echo "tarvik-cli links GMime"; status=1
fi
if ldd "$cli" 2>/dev/null | grep -q gmime; then
  echo "tarvik-cli loads GMime"; status=1
fi
[ $status = 0 ] && echo "the layers point down only"
exit $status
