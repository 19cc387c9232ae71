#!/usr/bin/env bash
# The main job: a smoke check of the core library through its test binary.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
"$ROOT/build/release/tests/test_base" --gtest_filter='Smoke.*'
