#!/usr/bin/env bash
# Times tolvamere-profile's commands, in every format, on a measured-like PSD
# of a million rows, beside its floor (wc -l on the same file) and its peer
# (numpy.loadtxt and the textbook G rms, from Debian's python3-numpy), and
# measures the peak memory of each. Answers go to /dev/null.
# Usage: bench/tool_scale_bench.sh [BUILD_FOLDER [RUNS [ROWS]]]
# (defaults: build/release, 5 runs, 1000000 rows). Build the release preset
# first; the table is written under the build folder.
set -euo pipefail
build=${1:-build/release}
runs=${2:-5}
rows=${3:-1000000}
tool=$build/tolvamere-profile
[ -x "$tool" ] || { echo "no $tool: run cmake --workflow --preset release first"; exit 1; }
# Debian's python with its numpy, not whichever python3 comes first on PATH.
python=/usr/bin/python3
here=$(cd "$(dirname "$0")" && pwd)
profiles=$here/../tests/profiles
work=$build/tables
mkdir -p "$work"

table=$work/measured_$rows.csv
if [ ! -s "$table" ]; then
  # A measured spectrum's shape: rows evenly spaced on log frequency from 10
  # to 2000 Hz, a gentle hump with a ripple on it; every row a breakpoint.
  awk -v rows="$rows" 'BEGIN {
    print "Frequency (Hz),PSD (G^2/Hz)"
    for (i = 0; i < rows; i++) {
      f = 10 * exp(log(200) * i / (rows - 1))
      printf "%.10g,%.6g\n", f, 0.01 * (1.5 + sin(i * 0.001)) * (1 + 0.3 * sin(i * 0.37))
    }
  }' >"$table"
fi
peer=$work/numpy_grms.py
cat >"$peer" <<'PY'
import sys
import numpy as np

a = np.loadtxt(sys.argv[1], delimiter=",", skiprows=1)
f1, f2, a1, a2 = a[:-1, 0], a[1:, 0], a[:-1, 1], a[1:, 1]
n = np.log(a2 / a1) / np.log(f2 / f1)
print(np.sqrt(np.sum((a2 * f2 - a1 * f1) / (n + 1))))
PY

# median_ms COMMAND...: the median wall time of `runs` runs, in milliseconds.
median_ms() {
  local times=() i start end
  for ((i = 0; i < runs; i++)); do
    start=$(date +%s%N)
    "$@" >/dev/null 2>&1
    end=$(date +%s%N)
    times+=($(((end - start) / 1000)))
  done
  printf '%s\n' "${times[@]}" | sort -n | awk '{ t[NR] = $1 } END { printf "%.0f", t[int((NR + 1) / 2)] / 1000 }'
}

# peak_mb COMMAND...: the largest resident set the command reached, in MB.
peak_mb() {
  /usr/bin/time -f %M -o "$work/peak" "$@" >/dev/null 2>&1
  awk '{ printf "%.1f", $1 / 1024 }' "$work/peak"
}

# row LABEL COMMAND...: one line of the table.
row() {
  local label=$1
  shift
  printf '%-34s %8s %10s\n' "$label" "$(median_ms "$@")" "$(peak_mb "$@")"
}

megabytes=$(awk -v b="$(stat -c %s "$table")" 'BEGIN { printf "%.1f", b / 1e6 }')
echo "$rows rows, $megabytes MB: $table; $(nproc) processors; median of $runs runs"
printf '%-34s %8s %10s\n' "" "ms" "peak MB"
row "floor: wc -l" wc -l "$table"
row "peer: numpy.loadtxt + G rms" "$python" "$peer" "$table"
for format in text csv json; do
  row "show --format $format" "$tool" show "$table" --format "$format"
  row "level (5 frequencies) $format" "$tool" level "$table" 20 50 100 500 1000 --format "$format"
  row "check against NAVMAT $format" "$tool" check "$profiles/navmat_p9492.csv" "$table" \
    --above 3 --below 3 --format "$format"
  row "sample --per-octave 12 $format" "$tool" sample "$table" --per-octave 12 --format "$format"
  row "envelope with flat_0.02 $format" "$tool" envelope "$table" "$profiles/flat_0.02.csv" \
    --format "$format"
done
echo "peer's G rms: $("$python" "$peer" "$table"); the tool's: $("$tool" show "$table" --format json |
  "$python" -c 'import json, sys; print(json.load(sys.stdin)["grms"])')"
