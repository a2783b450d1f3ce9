#!/usr/bin/env bash
# Times reading and summarising big profile tables against wc -l on the same
# file, and measures the peak memory of each: the table reader's cost per row
# beside the cost of merely finding the rows, and whether memory grows with
# the rows alone. Writes the tables under the build folder.
# Usage: bench/profile_file_bench.sh [BUILD_FOLDER [RUNS [ROWS...]]]
# (defaults: build/bench, 5 runs, 100000 and 1000000 rows). Build the bench
# preset first. When the folder holds tolvamere-profile, its show command is
# timed too.
set -euo pipefail
build=${1:-build/bench}
runs=${2:-5}
shift $(($# < 2 ? $# : 2))
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(100000 1000000)
reader=$build/bench/profile_file
[ -x "$reader" ] || { echo "no $reader: run cmake --workflow --preset bench first"; exit 1; }
tool=$build/tolvamere-profile
work=$build/tables
mkdir -p "$work"

# median_ms COMMAND...: the median wall time of `runs` runs, in milliseconds.
median_ms() {
  local times=() i start end
  for ((i = 0; i < runs; i++)); do
    start=$(date +%s%N)
    "$@" >/dev/null 2>&1
    end=$(date +%s%N)
    times+=($(((end - start) / 1000)))
  done
  printf '%s\n' "${times[@]}" | sort -n | awk '{ t[NR] = $1 } END { printf "%.1f", t[int((NR + 1) / 2)] / 1000 }'
}

# peak_kb COMMAND...: the largest resident set the command reached, in kB.
peak_kb() {
  /usr/bin/time -f %M -o "$work/peak" "$@" >/dev/null 2>&1
  cat "$work/peak"
}

printf '%10s %9s %12s %12s %8s %14s\n' rows MB "read+sum ms" "wc -l ms" ratio "peak RSS kB"
for rows in "${sizes[@]}"; do
  table=$work/profile_$rows.csv
  if [ ! -s "$table" ]; then
    # A header row, then frequencies 1 Hz apart from 10 Hz with levels that
    # rise and fall gently: every row a breakpoint of its own.
    awk -v rows="$rows" 'BEGIN {
      print "Frequency (Hz),PSD (G^2/Hz)"
      for (i = 0; i < rows; i++) printf "%d,%.6g\n", 10 + i, 0.01 * (1.5 + sin(i * 0.001))
    }' >"$table"
  fi
  read_ms=$(median_ms "$reader" "$table")
  wc_ms=$(median_ms wc -l "$table")
  megabytes=$(awk -v b="$(stat -c %s "$table")" 'BEGIN { printf "%.1f", b / 1e6 }')
  ratio=$(awk -v r="$read_ms" -v w="$wc_ms" 'BEGIN { printf "%.1f", r / w }')
  printf '%10s %9s %12s %12s %8s %14s\n' "$rows" "$megabytes" "$read_ms" "$wc_ms" "$ratio" \
    "$(peak_kb "$reader" "$table")"
  if [ -x "$tool" ]; then
    printf '%10s %9s %12s %12s %8s %14s  (tolvamere-profile show)\n' "$rows" "$megabytes" \
      "$(median_ms "$tool" show "$table")" "$wc_ms" "" "$(peak_kb "$tool" show "$table")"
  fi
  # One more run: its breakpoints and G rms, and where its time went.
  "$reader" "$table" 2>&1 | paste -sd ' ' | sed 's/^/           /'
done
