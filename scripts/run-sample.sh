#!/usr/bin/env bash
# Runs the build road on the bundled sample project (a master and a slave
# controller) as the editor's local compile does: the compilation export of
# its block files is written to "<fresh build folder>/x.xml" and make/make
# runs with the prefix "<folder>/x". Prints the build report and the device images of the build
# result stream.
#   scripts/run-sample.sh <stage root>
set -u
STAGE=${1:?usage: scripts/run-sample.sh <stage root>}
TOP=$(cd "$(dirname "$0")/.." && pwd)
SAMPLE="$TOP/data/samples/two-devices.m/two-devices.m.ab"

work=$(mktemp -d "${TMPDIR:-/tmp}/tovalik-sample-XXXXXX") || exit 1
trap 'rm -rf -- "$work"' EXIT
echo "== Exporting $(basename "$SAMPLE") with $STAGE/TOVALIK/tovalik-export"
"$STAGE/TOVALIK/tovalik-export" compile "$SAMPLE" "$work/x.xml" || exit 1

echo "== Building $(basename "$SAMPLE") with $STAGE/make/make"
if ! "$STAGE/make/make" "$work/x"; then
  echo "run-sample: the build failed" >&2
  exit 1
fi
if [ ! -f "$work/x.general" ]; then
  echo "run-sample: the build left no build result stream" >&2
  exit 1
fi

# The report and the device texts are in the code page of the message texts.
show() { iconv -f CP1251 -t UTF-8 2>/dev/null || cat; }

echo
echo "== Build report (xd.general)"
show < "$work/xd.general"
echo
echo "== Build result stream (x.general)"
python3 - "$work/x.general" <<'PY' | show
import sys
data = open(sys.argv[1], "rb").read()
print(f"{len(data)} bytes, {data[0] if data else 0} device(s) configured")
at = 1
while at + 4 <= len(data):
    number = data[at]
    length = data[at + 1] | data[at + 2] << 8 | data[at + 3] << 16
    body = data[at + 4:at + 4 + length]
    at += 4 + length
    if number == 254:
        print(f"  report        {length:6d} bytes")
    elif number == 255:
        print(f"  transfer image {length:5d} bytes")
    elif body[:5] == b"\0" * 5:
        text = body[5:].replace(b"\r", b"").replace(b"\n", b" ").strip()
        sys.stdout.flush()
        sys.stdout.buffer.write(f"  device {number:3d}    error: ".encode() + text + b"\n")
        sys.stdout.buffer.flush()
    else:
        address = body[0] << 16 | body[1] << 8 | body[2]
        print(f"  device {number:3d}    image {length:6d} bytes, code section at {address & 0xFFFF:#06x}")
PY
