#!/bin/sh
# Runs a validator and fails when it fails or says more than it may:
#   silent CMD...        no output at all (desktop-file-validate prints only its findings)
#   quiet-stderr CMD...  nothing on standard error
#   man PAGE             the page, as man renders it, with no warning and no placeholder left
set -u
mode=$1
shift
errors=$(mktemp)
trap 'rm -f "$errors"' EXIT
case "$mode" in
  silent)
    output=$("$@" 2>&1) || { printf '%s\n' "$output"; exit 1; }
    [ -z "$output" ] || { printf 'unexpected output:\n%s\n' "$output"; exit 1; } ;;
  quiet-stderr)
    "$@" 2>"$errors" || { cat "$errors"; exit 1; }
    [ ! -s "$errors" ] || { cat "$errors"; exit 1; } ;;
  man)
    if grep -n '@[A-Z_]*@' "$1"; then echo "placeholder left in $1"; exit 1; fi
    LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -l "$1" >/dev/null 2>"$errors" || { cat "$errors"; exit 1; }
    [ ! -s "$errors" ] || { cat "$errors"; exit 1; } ;;
  *)
    echo "unknown mode $mode"; exit 2 ;;
esac
