#!/usr/bin/env bash
# Builds the fuzz programs (tests/fuzz) with clang's libFuzzer under AddressSanitizer and
# UndefinedBehaviorSanitizer, in build-fuzz, and runs each for a bounded time:
#
#   scripts/fuzz.sh [SECONDS_PER_TARGET] [TARGET...]      (make fuzz FUZZ_SECONDS=... FUZZ_TARGETS=...)
#
# Seeds are the project's test data and, when the shared samples lie beside the checkout,
# ../shared/samples/real-clients; the working corpus stays in build-fuzz/corpus between runs. An
# input that crashes, leaks, or takes over a second is copied into the target's regression corpus,
# tests/data/fuzz/<target>, which the ordinary `make test` replays, and the run fails. At the end
# a table gives each target's executions. FUZZ_TIMEOUT sets the seconds an input may take (1): the
# limit is on the clock, so a run that shares its processor at low priority needs a longer one.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
shift || true
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  targets=(vcard_store calendar_store settings profiles ole_date dav_answer text_scan calendar_zones vcard_mapping
    icalendar_mapping)
fi
jobs=${JOBS:-$(nproc)}

scripts/install-deps.sh
# clang and its runtime (libFuzzer, the sanitizers) and the symbolizer for readable reports: only
# fuzzing needs them.
extra=(clang libclang-rt-dev llvm)
missing=()
for pkg in "${extra[@]}"; do
  dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo_cmd=()
  [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
  "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The project's warnings are made errors for g++, its compiler; clang warns about other things,
# which a fuzzing run reports but does not stop for.
build=build-fuzz
cmake -S . -B "$build" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKESTRIN_FUZZ=ON -DKESTRIN_SANITIZE=address,undefined -DKESTRIN_WERROR=OFF > /dev/null
cmake --build "$build" -j "$jobs" --target "${targets[@]/#/fuzz_}"

# Every sanitizer finding, a leak included, stops the program and counts as a finding.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}
export QT_QPA_PLATFORM=offscreen TZ=Europe/Berlin

seeds_for() {
  case "$1" in
    vcard_store | vcard_mapping) find tests/data ../shared/samples/real-clients -name '*.vcf' -o -name '*.vcard' 2>/dev/null ;;
    calendar_store | calendar_zones | icalendar_mapping) find tests/data ../shared/samples/real-clients -name '*.ics' -o -name '*.ical' 2>/dev/null ;;
    text_scan) find tests/data ../shared/samples/real-clients -name '*.vcf' -o -name '*.vcard' -o -name '*.ics' \
      -o -name '*.ical' 2>/dev/null ;;
    *) true ;;
  esac
}
dictionary_for() {
  case "$1" in
    vcard_store | vcard_mapping) echo tests/fuzz/vcard.dict ;;
    text_scan) echo tests/fuzz/text.dict ;;
    calendar_store | calendar_zones | icalendar_mapping) echo tests/fuzz/icalendar.dict ;;
    settings | profiles) echo tests/fuzz/ini.dict ;;
    dav_answer) echo tests/fuzz/dav.dict ;;
    *) echo "" ;;
  esac
}

summary=()
failed=0
for target in "${targets[@]}"; do
  corpus="$build/corpus/$target"
  artifacts="$build/artifacts/$target"
  rm -rf "$artifacts"
  mkdir -p "$corpus" "$artifacts"
  cp -n tests/data/fuzz/"$target"/* "$corpus"/ 2>/dev/null || true
  seeds_for "$target" | while read -r seed; do cp -n "$seed" "$corpus"/ 2>/dev/null || true; done
  dictionary=$(dictionary_for "$target")
  log="$build/fuzz-$target.log"
  echo "== fuzz_$target for ${seconds}s"
  status=0
  "$build/bin/fuzz_$target" "$corpus" -max_total_time="$seconds" -timeout="${FUZZ_TIMEOUT:-1}" -rss_limit_mb=2048 \
    -max_len="${FUZZ_MAX_LEN:-8192}" -print_final_stats=1 -artifact_prefix="$artifacts/" \
    ${dictionary:+-dict="$dictionary"} > "$log" 2>&1 || status=$?
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' | tail -1)
  summary+=("$(printf '%-18s %12s executions  %s' "$target" "${runs:-?}" "$([ $status -eq 0 ] && echo ok || echo FINDING)")")
  if [ $status -ne 0 ]; then
    failed=1
    tail -40 "$log"
    for artifact in "$artifacts"/*; do
      [ -f "$artifact" ] || continue
      cp "$artifact" "tests/data/fuzz/$target/$(basename "$artifact")"
      echo "added $(basename "$artifact") to tests/data/fuzz/$target: fix it, then commit it with the fix"
    done
  fi
done
echo
printf '%s\n' "${summary[@]}"
exit $failed
