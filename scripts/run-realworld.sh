#!/usr/bin/env bash
# Converts every file of the shared real-world corpus with the built libm9s and
# checks each against tests/realworld/expected.tsv (converts with all its picture
# and sound, or is refused with one line). Usage: run-realworld.sh [program folder]
# [--ffmpeg]; the folder defaults to build/velbrin. REALWORLD_DIR overrides where
# the corpus lies (by default ../shared/media/realworld beside the repository).
# With --ffmpeg, Debian's ffmpeg converts the same files and the differences are
# printed as a Markdown table (as kept in bench/README.md).
set -euo pipefail
cd "$(dirname "$0")/.."
program_dir=build/velbrin
extra=()
for arg in "$@"; do
  case "$arg" in
    --ffmpeg) extra+=(--ffmpeg) ;;
    *) program_dir=$arg ;;
  esac
done
corpus=${REALWORLD_DIR:-../shared/media/realworld}
if [[ ! -d "$corpus" ]]; then
  echo "real-world corpus skipped: $corpus is absent"
  exit 0
fi
if [[ ! -x "$program_dir/libm9s" ]]; then
  echo "run-realworld.sh: no built libm9s in $program_dir" >&2
  exit 2
fi
exec python3 tests/realworld/check_realworld.py "$program_dir/libm9s" "$corpus" \
  tests/realworld/expected.tsv --jobs 2 "${extra[@]}"
