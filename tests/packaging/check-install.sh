#!/bin/sh
# Installs the build into a scratch DESTDIR under a prefix of its own and checks what lands there:
# the three programs and nothing else in bin, the user guide where Help looks for it from the
# programs' folder, desktop entries naming installed programs and icons, the icons at their sizes,
# the metainfo and the compressed manual pages, and no file outside the prefix.
# Usage: check-install.sh CMAKE BUILD_DIR BINDIR DOC_FROM_BIN
set -u
cmake=$1 build=$2 bindir=$3 doc_from_bin=$4
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
prefix=/opt/kestrin-check
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

DESTDIR="$stage" "$cmake" --install "$build" --prefix "$prefix" >/dev/null || { echo "install failed"; exit 1; }
root=$stage$prefix

[ "$(ls -A "$stage")" = "opt" ] || fail "files outside the prefix: $(ls -A "$stage")"
programs=$(ls -A "$root/$bindir" | sort | tr '\n' ' ')
[ "$programs" = "Kestro OLKestro pimstore " ] || fail "programs installed: $programs"
for program in Kestro OLKestro pimstore; do
  [ -x "$root/$bindir/$program" ] || fail "$program is not executable"
done

docs=$root/$bindir/$doc_from_bin
[ -f "$docs/OL-Kestro.html" ] || fail "no user guide in $docs"
# Every picture the guide shows.
for picture in $(grep -o 'src="[^"]*"' "$docs/OL-Kestro.html" | sed 's/^src="//; s/"$//' | sort -u); do
  [ -f "$docs/$picture" ] || fail "the guide's picture $picture is missing"
done
[ -f "$docs/copyright" ] || fail "no copyright file"
gzip -t "$docs/changelog.gz" || fail "no changelog.gz"

apps=$root/share/applications
for entry in org.quorvel.OLKestro org.quorvel.Kestro; do
  file=$apps/$entry.desktop
  [ -f "$file" ] || { fail "no $entry.desktop"; continue; }
  exec=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$file")
  icon=$(sed -n 's/^Icon=//p' "$file")
  [ -x "$root/$bindir/$exec" ] || fail "$entry starts $exec, which is not installed"
  [ -f "$root/share/icons/hicolor/scalable/apps/$icon.svg" ] || fail "$entry shows icon $icon, which is not installed"
  for size in 16 22 24 32 48 64 128 256; do
    png=$root/share/icons/hicolor/${size}x${size}/apps/$icon.png
    file "$png" | grep -q "PNG image data, $size x $size," || fail "$png is not a $size x $size picture"
  done
done
grep -q '<launchable type="desktop-id">org.quorvel.OLKestro.desktop</launchable>' \
  "$root/share/metainfo/org.quorvel.OLKestro.metainfo.xml" || fail "the metainfo does not launch the cleaner's entry"
for page in Kestro OLKestro pimstore; do
  gzip -t "$root/share/man/man1/$page.1.gz" || fail "no manual page for $page"
done

[ "$failures" -eq 0 ]
