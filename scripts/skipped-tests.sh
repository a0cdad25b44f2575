#!/usr/bin/env bash
# Names each test the last ctest run in BUILD skipped, with the reason it gave, one a line
# ("Suite.Test: reason"): ctest's own summary names them without it.
#   skipped-tests.sh [BUILD]   (default: build)
set -euo pipefail
log="${1:-build}/Testing/Temporary/LastTest.log"
[ -f "$log" ] || exit 0
# A GoogleTest skip prints "FILE:LINE: Skipped", its message, then "[  SKIPPED ] Suite.Test
# (N ms)"; a test that skips only some of its cases prints "[  SKIPPED ] case: reason" for
# each. ctest counts a test skipped when its output holds "[  SKIPPED ]".
awk '
    function add(text) { if (text != "") reason = reason (reason == "" ? "" : "; ") text }
    /^[0-9]+\/[0-9]+ Test: / { name = $0; sub(/^[^:]*: /, "", name); reason = ""; message = ""; grab = 0; next }
    /: Skipped$/ { grab = 1; next }
    /^\[  SKIPPED \] / {
        if (grab) add(message)
        grab = 0; message = ""
        line = substr($0, 14)
        if (index(line, name) != 1 && line !~ /^[0-9]+ tests?, listed below:$/) add(line)
        next
    }
    grab { message = message (message == "" ? "" : " ") $0; next }
    /^Skip regular expression found in output/ { print name ": " (reason == "" ? "(no reason given)" : reason) }
' "$log"
