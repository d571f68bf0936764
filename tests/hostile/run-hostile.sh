#!/usr/bin/env bash
# Every file of ../shared/corpus/hostile and ../shared/corpus/invalid through tarvelo-exif's
# --entries, summary and --thumbnail faces (built with the sanitizers): no crash, no sanitizer
# report, under a second each. Skips (77) where ../shared is absent.
#   run-hostile.sh TARVELO_EXIF CORPUS_DIR
set -u
tool=$1
corpus=$2
[ -d "$corpus/hostile" ] && [ -d "$corpus/invalid" ] || { echo "skipped: no corpus at $corpus"; exit 77; }
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
passed=0; failed=0
for f in "$corpus"/hostile/* "$corpus"/invalid/*; do
  [ -f "$f" ] || continue
  for mode in entries summary thumbnail; do
    case $mode in
      entries) args=(--entries "$f") ;;
      summary) args=(--json "$f") ;;
      thumbnail) args=(--thumbnail "$out/t.jpg" "$f") ;;
    esac
    start=$(date +%s%N)
    timeout 10 "$tool" "${args[@]}" >/dev/null 2>"$out/err"
    status=$?
    ms=$(( ($(date +%s%N) - start) / 1000000 ))
    if [ $status -gt 1 ] || [ $ms -ge 1000 ] || grep -q "Sanitizer\|runtime error" "$out/err"; then
      echo "FAILED: $mode $f: status $status, $ms ms"
      grep -m 5 "ERROR\|runtime error" "$out/err"
      failed=$((failed + 1))
    else
      passed=$((passed + 1))
    fi
  done
done
echo "$passed passed, $failed failed"
[ $failed -eq 0 ]
