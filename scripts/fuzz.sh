#!/usr/bin/env bash
# Builds the fuzz targets with clang as libFuzzer fuzzers under ASan and UBSan (preset
# "fuzz", build/fuzz) and runs them all at once, one a core, for [seconds] each
# (default 60). Each starts from its corpus in the tree (fuzz/corpus/<target>, or
# <folder>/fuzz/corpus/<target> for a control's target) and writes
# what it finds new into build/fuzz/corpus/<target>; a crash leaves its input in
# build/fuzz/crashes/<target>. Prints per target: executions, coverage, crashes.
#   scripts/fuzz.sh [seconds] [target ...]
# To keep a new input as a regression case, copy it into the target's corpus in the tree.
set -uo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift || true
out=build/fuzz
cmake --preset fuzz >"$out.log" 2>&1 || { tail -n 40 "$out.log"; exit 1; }
# A target's corpus lies next to it: fuzz/corpus/<target> for the shared parsers,
# <folder>/fuzz/corpus/<target> for a control of controls.tsv.
declare -A corpus
corpora=(fuzz/corpus)
while read -r folder; do
  [[ ! -d $folder/fuzz/corpus ]] || corpora+=("$folder/fuzz/corpus")
done < <(python3 packaging/controls.py folder)
while read -r dir; do
  corpus[${dir##*/}]=$dir
done < <(find "${corpora[@]}" -mindepth 1 -maxdepth 1 -type d)
targets=("$@")
if [[ ${#targets[@]} -eq 0 ]]; then
  mapfile -t targets < <(printf '%s\n' "${!corpus[@]}" | sort)
fi
for t in "${targets[@]}"; do
  [[ -n ${corpus[$t]:-} ]] || { echo "fuzz: no corpus for $t (fuzz/corpus/$t or <folder>/fuzz/corpus/$t)" >&2; exit 2; }
done
cmake --build "$out" -j "$(nproc)" --target "${targets[@]}" >>"$out.log" 2>&1 || { tail -n 40 "$out.log"; exit 1; }

pids=()
for t in "${targets[@]}"; do
  mkdir -p "$out/corpus/$t" "$out/crashes/$t"
  "$out/fuzz/$t" -max_total_time="$seconds" -print_final_stats=1 -rss_limit_mb=2048 \
    -artifact_prefix="$out/crashes/$t/" "$out/corpus/$t" "${corpus[$t]}" >"$out/$t.log" 2>&1 &
  pids+=($!)
done
status=0
for i in "${!targets[@]}"; do
  wait "${pids[$i]}" || status=1
done
printf '%-24s %14s %8s %8s %8s\n' target execs cov features crashes
for t in "${targets[@]}"; do
  log=$out/$t.log
  execs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' | tail -1)
  cov=$(grep -o 'cov: [0-9]*' "$log" | tail -1 | grep -o '[0-9]*')
  ft=$(grep -o 'ft: [0-9]*' "$log" | tail -1 | grep -o '[0-9]*')
  crashes=$(find "$out/crashes/$t" -type f | wc -l)
  printf '%-24s %14s %8s %8s %8s\n' "$t" "${execs:-?}" "${cov:-?}" "${ft:-?}" "$crashes"
  [[ $crashes -eq 0 ]] || status=1
done
exit $status
