#!/usr/bin/env bash
# Builds and runs every test: the normal build (C++ and Python tests), the
# C++ tests under AddressSanitizer and UndefinedBehaviorSanitizer, and the
# threaded code's tests under ThreadSanitizer.
source "$(dirname "$0")/scripts/common.sh"
zx_install_packages

run_suite() {
  local dir=$1 label=$2; shift 2
  zx_configure "$dir" "$@"
  cmake --build "$dir" -j "$ZX_JOBS"
  (cd "$dir" && ctest -j "$ZX_JOBS" --output-on-failure --no-tests=error ${label:+-L "$label"})
}

run_suite "$ZX_ROOT/build/release" ""
run_suite "$ZX_ROOT/build/asan" cpp -DCMAKE_BUILD_TYPE=Debug -DZARVIX_SANITIZE=address,undefined \
  -DZARVIX_BUILD_MODULE=OFF -DZARVIX_BUILD_BENCH=OFF
if [ -n "$(ls "$ZX_ROOT"/tests/cpp/exact "$ZX_ROOT"/tests/cpp/huang "$ZX_ROOT"/tests/cpp/top 2>/dev/null | grep '\.cpp$' || true)" ]; then
  TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" run_suite "$ZX_ROOT/build/tsan" threads \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZARVIX_SANITIZE=thread -DZARVIX_BUILD_MODULE=OFF -DZARVIX_BUILD_BENCH=OFF
fi
echo "all test suites passed"
