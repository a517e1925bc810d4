#!/usr/bin/env bash
# usage: make-update-archive.sh 7ZZ OUT.7z TREE
# An update of the sample client for the interruption tests: TREE (the staged sample payload) with
# some changed bytes and ten large data files in the version folder, so that extracting it takes
# long enough for a test to end the installer between its items.
set -euo pipefail
sevenzip=$1 out=$(realpath -m "$2") tree=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -a "$tree/." "$work/"
version=$(basename "$(find "$work/InstallDir" -mindepth 1 -maxdepth 1 -type d -name '[0-9]*' | head -n 1)")
echo "update" >>"$work/InstallDir/Launcher.xml"
python3 - "$work/InstallDir/$version/data" <<'PY'
import os, random, sys
folder = sys.argv[1]
os.makedirs(folder, exist_ok=True)
rng = random.Random(28)
words = [bytes(rng.choice(b"abcdefghijklmnopqrstuvwxyz") for _ in range(rng.randint(2, 9))) for _ in range(4000)]
for index in range(1, 11):
    with open(os.path.join(folder, "blob%02d.bin" % index), "wb") as f:
        size = 0
        while size < 4 * 1024 * 1024:
            line = b" ".join(rng.choices(words, k=14)) + b"\n"
            f.write(line)
            size += len(line)
PY
# The fast LZMA settings: packing stays quick, decoding takes its time.
rm -f "$out"
(cd "$work" && "$sevenzip" a -t7z -bd -bso0 -bsp0 -m0=LZMA:d=22:a=0:mf=hc4:fb=32 -ms=on -mtc=off -mta=off "$out" InstallDir AppData)
