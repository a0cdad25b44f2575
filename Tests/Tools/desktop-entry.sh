#!/bin/sh
# The launcher entry as `cmake --install` puts it under a prefix: it names the installed
# program by its full path, quoted where the path needs it, staged under DESTDIR or not, and
# passes desktop-file-validate with nothing to say, hints included (two main categories,
# for one, put the app in two menus).
#   desktop-entry.sh CMAKE BUILD
set -u
cmake="$1"
build="$2"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# installs_as STAGE PREFIX EXEC: installed with DESTDIR=STAGE under PREFIX, Exec reads EXEC.
installs_as() {
  DESTDIR="$1" "$cmake" --install "$build" --prefix "$2" >/dev/null || { echo "install under $2 failed"; exit 1; }
  entry="$1$2/share/applications/corvane.desktop"
  [ -x "$1$2/bin/corvane" ] || { echo "no program at $1$2/bin/corvane"; exit 1; }
  [ -f "$entry" ] || { echo "no entry at $entry"; exit 1; }
  line=$(grep '^Exec=' "$entry")
  [ "$line" = "Exec=$3" ] || { echo "under $2: $line, not Exec=$3"; exit 1; }
  out=$(desktop-file-validate "$entry" 2>&1) || { echo "$out"; exit 1; }
  [ -z "$out" ] || { echo "$out"; exit 1; }
}

installs_as "" "$work/prefix" "$work/prefix/bin/corvane"
installs_as "$work/stage" "/opt/Corvane Apps" '"/opt/Corvane Apps/bin/corvane"'
installs_as "$work/stage" '/opt/$HOME "quoted"' '"/opt/\\$HOME \\"quoted\\"/bin/corvane"'
exit 0
