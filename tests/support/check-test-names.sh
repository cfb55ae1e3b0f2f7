#!/bin/sh
# Every test ctest lists in the build folder $1 has a name of its own that a
# person can read: no value shown as its bytes ("8-byte object <...>"), no
# address, no bare row number (a suite without a name generator), no name
# twice (a failing row would be reported under another's).
set -u
names=$(ctest --test-dir "$1" -N | sed -n 's/^ *Test *#[0-9]*: //p')
[ -n "$names" ] || { echo "ctest listed no tests in $1" >&2; exit 1; }
status=0
unreadable=$(printf '%s\n' "$names" | grep -E -- '-byte object <|0x[0-9a-fA-F]{8,}|GetParam|/[0-9]+$')
if [ -n "$unreadable" ]; then
  printf 'Test names that show bytes (give the suite a name generator):\n%s\n' "$unreadable" >&2
  status=1
fi
twice=$(printf '%s\n' "$names" | sort | uniq -d)
if [ -n "$twice" ]; then
  printf 'Test names listed more than once:\n%s\n' "$twice" >&2
  status=1
fi
[ $status -eq 0 ] && echo "$(printf '%s\n' "$names" | wc -l) test names, all readable and unique"
exit $status
