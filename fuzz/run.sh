#!/usr/bin/env bash
# Runs every fuzz target for SECONDS (default 60) under ASan and UBSan with libFuzzer, FUZZ_JOBS
# at a time (2 unless set), and prints executions per second, coverage and findings. Every input
# that crashed, leaked, timed out (over FUZZ_TIMEOUT seconds, 1 unless set) or went over its
# memory limits is copied into fuzz/regressions/TARGET/, which ./test.sh replays. The targets that
# read whole files (read, summary, colours, raw, xmp, makernotes, rawpreviews, iptc) take inputs up to 1 MiB with 512 MiB of RSS and no
# single allocation over 256 MiB; the others inputs up to 64 KiB with 2 GiB. Timeouts are wall-clock:
# run it on an otherwise idle machine.
#   fuzz/run.sh [SECONDS] [TARGET...]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(read summary write dropfiles texts colours raw xmp makernotes rawpreviews iptc)

scripts/deps.sh
command -v clang++ >/dev/null || { echo "clang++ is needed"; exit 2; }
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --target fuzz-seeds $(printf 'fuzz-%s ' "${targets[@]}") >/dev/null

work=build/fuzz/work
mkdir -p "$work"
build/fuzz/fuzz/fuzz-seeds "$work/seeds" >/dev/null
# Files written by third-party writers join the seeds of the JPEG targets.
if command -v convert >/dev/null && command -v exiftool >/dev/null; then
  convert -size 64x48 gradient:red-blue "$work/peer.jpg"
  exiftool -q -overwrite_original -Make=Peer -GPSLatitude=35.5 -GPSLatitudeRef=N -UserComment=hello \
    -ThumbnailImage'<='"$work/peer.jpg" "$work/peer.jpg" 2>/dev/null || true
  cp "$work/peer.jpg" "$work/seeds/read/peer-le.jpg"
  exiftool -q -overwrite_original -ExifByteOrder=Big-endian -Make=Peer "$work/peer.jpg" 2>/dev/null || true
  cp "$work/peer.jpg" "$work/seeds/read/peer-be.jpg"
  cp "$work/seeds/read/"peer-* "$work/seeds/write/"
fi

run_one() {
  local t=$1
  local corpus="$work/corpus-$t" artifacts="$work/artifacts-$t/"
  rm -rf "$artifacts"
  mkdir -p "$corpus" "$artifacts"
  local seeds=$t limits=(-rss_limit_mb=2048 -malloc_limit_mb=2048 -max_len=65536)
  [ "$t" = summary ] && seeds=read
  case $t in read | summary | colours | raw | xmp | makernotes | rawpreviews | iptc) limits=(-rss_limit_mb=512 -malloc_limit_mb=256 -max_len=1048576) ;; esac
  cp -n "$work/seeds/$seeds/"* "$corpus/" 2>/dev/null || true
  cp -n fuzz/regressions/$t/* "$corpus/" 2>/dev/null || true
  rm -f "$corpus/.keep"
  ASAN_OPTIONS="detect_leaks=1:allocator_may_return_null=0" \
    build/fuzz/fuzz/fuzz-$t "$corpus" -dict=fuzz/tarvelo.dict -max_total_time="$seconds" -timeout="${FUZZ_TIMEOUT:-1}" \
    "${limits[@]}" -print_final_stats=1 \
    -artifact_prefix="$artifacts" >"$work/log-$t" 2>&1 || true
}

pids=()
for t in "${targets[@]}"; do
  run_one "$t" &
  pids+=($!)
  if [ ${#pids[@]} -ge "${FUZZ_JOBS:-2}" ]; then wait "${pids[0]}"; pids=("${pids[@]:1}"); fi
done
wait

status=0
for t in "${targets[@]}"; do
  log="$work/log-$t"
  execs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo 0)
  speed=$(grep -o 'stat::average_exec_per_sec: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo 0)
  cov=$(grep -o 'cov: [0-9]*' "$log" | tail -1 | grep -o '[0-9]*' || echo 0)
  ft=$(grep -o 'ft: [0-9]*' "$log" | tail -1 | grep -o '[0-9]*' || echo 0)
  findings=$(ls "$work/artifacts-$t/" 2>/dev/null | wc -l)
  echo "$t: $execs executions, $speed/s, coverage $cov edges ($ft features), $findings findings"
  if [ "$findings" -gt 0 ]; then
    status=1
    mkdir -p fuzz/regressions/$t
    for f in "$work/artifacts-$t/"*; do
      cp "$f" "fuzz/regressions/$t/$(basename "$f")"
      echo "  kept fuzz/regressions/$t/$(basename "$f")"
    done
    grep -m 3 -A 8 "ERROR\|==ERROR\|runtime error\|deadly signal\|Timeout" "$log" | head -20
  fi
done
exit $status
