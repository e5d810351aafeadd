#!/bin/sh
# Runs every fuzz target for a while, each on a copy of its seed corpus, and
# fails on the first finding.
#
#   CC=clang CXX=clang++ cmake -B build-fuzz -G Ninja -DTALLIROS_FUZZ=ON \
#       -DTALLIROS_TESTS=OFF -DTALLIROS_SANITIZE=ON
#   cmake --build build-fuzz
#   fuzz/run_fuzzers.sh build-fuzz 60
#
# A crashing input is kept as <work dir>/<target>/crash-* (the path is
# printed); replay it with: build-fuzz/fuzz/<target> <that file>.
set -eu

if [ $# -lt 1 ]; then
  echo "usage: $0 BUILD_DIR [SECONDS]" >&2
  exit 2
fi
build=$1
seconds=${2:-20}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/talliros-fuzz.XXXXXX")

# target and the longest input worth trying
targets="fuzz_full_path:400 fuzz_item_rules:512 fuzz_line_editor:1024 fuzz_console:1024"

failed=""
for entry in $targets; do
  target=${entry%%:*}
  max_len=${entry#*:}
  binary=$build/fuzz/$target
  if [ ! -x "$binary" ]; then
    echo "$binary is not built" >&2
    exit 2
  fi
  mkdir -p "$work/$target/corpus"
  cp "$here/corpus/$target/"* "$work/$target/corpus/"
  echo "== $target for ${seconds}s"
  if "$binary" -max_total_time="$seconds" -max_len="$max_len" -timeout=10 \
      -print_final_stats=1 -artifact_prefix="$work/$target/" \
      "$work/$target/corpus" >"$work/$target/log" 2>&1; then
    grep -E '^(stat::number_of_executed_units|stat::new_units_added)' "$work/$target/log" || true
  else
    echo "$target FAILED; log and crash input in $work/$target/" >&2
    tail -n 40 "$work/$target/log" >&2
    failed="$failed $target"
  fi
done

if [ -n "$failed" ]; then
  echo "findings in:$failed" >&2
  exit 1
fi
rm -rf "$work"
echo "no findings"
