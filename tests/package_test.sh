#!/bin/sh
# The Debian package that `make package` builds: made by CPack from the build
# tree, without errors from lintian, unpacked into an empty root (dpkg -x),
# and run from there: tarvik-cli's version, a round trip of each format, the
# manual pages, the desktop entry, the file type of .b64 files and the
# AppStream metadata.
# Usage: package_test.sh BUILD_DIR VERSION
set -eu
build=$1
version=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "package_test: $*" >&2; exit 1; }

cpack --config "$build/CPackConfig.cmake" -B "$tmp/out" >"$tmp/cpack.log" 2>&1 ||
  { cat "$tmp/cpack.log"; fail "cpack failed"; }
deb=$tmp/out/tarvik_${version}_$(dpkg --print-architecture).deb
[ -f "$deb" ] || fail "no $deb"
lintian --allow-root --fail-on error "$deb" || fail "lintian reports errors"
# Of the MIME database the package holds the type's XML alone: dpkg's
# trigger of shared-mime-info builds the rest on the machine.
dpkg-deb -c "$deb" | awk '{ print $6 }' | grep '^\./usr/share/mime/' | LC_ALL=C sort >"$tmp/mime.list" || true
printf '%s\n' ./usr/share/mime/ ./usr/share/mime/packages/ \
  ./usr/share/mime/packages/org.example.tarvik.Tarvik.mime.xml >"$tmp/mime.want"
cmp -s "$tmp/mime.list" "$tmp/mime.want" ||
  { cat "$tmp/mime.list"; fail "the package's usr/share/mime holds more or less than the type's XML"; }

dpkg -x "$deb" "$tmp/root"
usr=$tmp/root/usr
[ "$("$usr/bin/tarvik-cli" --version)" = "tarvik-cli (Tarvik) $version" ] ||
  fail "tarvik-cli --version"

mkdir "$tmp/run" "$tmp/run/x"
cd "$tmp/run"
head -c 100000 /dev/urandom >data.bin
cp data.bin kept.bin
"$usr/bin/tarvik-cli" -q encode data.bin
"$usr/bin/tarvik-cli" -q encode --mail data.bin
rm data.bin
"$usr/bin/tarvik-cli" -q decode data.b64
cmp data.bin kept.bin || fail "the classic round trip"
# extract runs the mail program from the package's libexec.
"$usr/bin/tarvik-cli" -q extract -C x data.bin.eml
cmp x/data.bin kept.bin || fail "the --mail round trip"

for page in tarvik tarvik-cli tarvik-help; do
  gzip -dc "$usr/share/man/man1/$page.1.gz" | grep -q "^\.TH \"$page\" \"1\"" ||
    fail "no manual page $page(1)"
done
desktop-file-validate "$usr/share/applications/org.example.tarvik.Tarvik.desktop" ||
  fail "desktop-file-validate"
appstreamcli validate --no-net \
  "$usr/share/metainfo/org.example.tarvik.Tarvik.metainfo.xml" >/dev/null ||
  fail "appstreamcli validate"
grep -q "Tarvik version $version\." "$usr/share/tarvik/tarvik.hlp" ||
  fail "the help file's About has no version"
echo "package_test: $(basename "$deb") passes"
