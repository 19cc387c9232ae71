#!/usr/bin/env bash
# The main job: solves the example puzzle with the module of the release build.
set -euo pipefail
source "$(dirname "$0")/common.sh"
"$ZX_ROOT/build/release/zarvix-python" "$ZX_ROOT/examples/solve_example.py" "$@"
