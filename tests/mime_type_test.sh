#!/bin/sh
# The file type of Tarvik's .b64 files: its shared MIME package is valid, an
# install into a prefix registers it, and xdg-mime then names it for .b64
# files, tarvik-cli's among them, and for a classic file by its first line;
# the installed desktop entry, which claims the type, validates.
# Usage: mime_type_test.sh SOURCE_DIR BUILD_DIR
set -eu
src=$1
build=$2
type=application/x-tarvik-b64
xml=org.example.tarvik.Tarvik.mime.xml
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "mime_type_test: $*" >&2; exit 1; }
for tool in xmllint update-mime-database desktop-file-validate xdg-mime mimetype; do
  command -v "$tool" >/dev/null || fail "$tool is missing: run scripts/install-deps"
done

# The package alone: well-formed, and taken by update-mime-database without
# a word (it reports a bad element on standard error and still exits 0).
xmllint --noout "$src/shell/$xml" || fail "$xml is not well-formed XML"
mkdir -p "$tmp/alone/mime/packages"
cp "$src/shell/$xml" "$tmp/alone/mime/packages/"
XDG_DATA_DIRS=$tmp/alone LC_ALL=C update-mime-database "$tmp/alone/mime" \
  >"$tmp/alone.log" 2>&1 || { cat "$tmp/alone.log"; fail "update-mime-database failed"; }
[ ! -s "$tmp/alone.log" ] || { cat "$tmp/alone.log"; fail "update-mime-database complains"; }
grep -qx "50:$type:\*\.b64" "$tmp/alone/mime/globs2" || fail "no glob *.b64 for $type"
grep -qx "$type text/plain" "$tmp/alone/mime/subclasses" || fail "$type is no text/plain"

# An install straight into a prefix builds that prefix's database.
prefix=$tmp/prefix
env -u DESTDIR cmake --install "$build" --prefix "$prefix" >"$tmp/install.log" 2>&1 ||
  { cat "$tmp/install.log"; fail "cmake --install failed"; }
share=$prefix/share
cmp "$src/shell/$xml" "$share/mime/packages/$xml" || fail "$xml is not installed"
[ -f "$share/mime/mime.cache" ] ||
  { cat "$tmp/install.log"; fail "the install built no MIME database"; }
entry=$share/applications/org.example.tarvik.Tarvik.desktop
desktop-file-validate "$entry" || fail "desktop-file-validate"
grep -q "^MimeType=.*$type;" "$entry" || fail "the desktop entry does not claim $type"

# xdg-mime as on a machine without a desktop: its generic mode, which asks
# mimetype (File::MimeInfo), which reads the shared MIME database of
# XDG_DATA_HOME and XDG_DATA_DIRS; nothing of this session's own desktop.
mkdir -p "$tmp/home" "$tmp/runtime" "$tmp/files"
query() { # DATA_DIRS FILE
  env -i PATH="$PATH" HOME="$tmp/home" XDG_DATA_HOME="$tmp/home/.local/share" \
    XDG_DATA_DIRS="$1" XDG_RUNTIME_DIR="$tmp/runtime" XDG_CURRENT_DESKTOP=X-Generic \
    xdg-mime query filetype "$2"
}
cd "$tmp/files"
: >x.b64
printf 'hello, world\n' >greeting.txt
"$build/tarvik-cli" -q encode greeting.txt
"$build/tarvik-cli" -q encode --raw -o raw.b64 greeting.txt
cp greeting.b64 classic
for f in x.b64 greeting.b64 raw.b64 classic; do
  got=$(query "$share:/usr/share" "$f") || fail "xdg-mime query filetype $f failed"
  [ "$got" = "$type" ] || fail "xdg-mime gives $f the type '$got', not $type"
  echo "mime_type_test: $f is $got"
done
# The answer came from the prefix: without it, where the system has no
# Tarvik type of its own, the same query does not give it.
if [ ! -e "/usr/share/mime/packages/$xml" ]; then
  got=$(query /usr/share x.b64) || fail "xdg-mime query filetype x.b64 failed"
  [ "$got" != "$type" ] || fail "xdg-mime gives $type without the prefix"
fi
echo "mime_type_test: $type passes"
