#!/usr/bin/env bash
# Builds and runs every test: the normal build (C++ and Python tests), the
# C++ tests under AddressSanitizer and UndefinedBehaviorSanitizer, and the
# threaded code's tests under ThreadSanitizer; both sanitizer builds also run
# the Python tests labelled "sanitized" against their own module.
source "$(dirname "$0")/scripts/common.sh"
zx_install_packages

# run_suite <build dir> "<ctest selection>" [cmake options...]
run_suite() {
  local dir=$1 select=$2; shift 2
  zx_configure "$dir" "$@"
  cmake --build "$dir" -j "$ZX_JOBS"
  # shellcheck disable=SC2086
  (cd "$dir" && ctest -j "$ZX_JOBS" --output-on-failure --no-tests=error $select)
}

run_suite "$ZX_ROOT/build/release" ""
# Debug keeps every check; -O1 keeps the larger searches within their timeouts.
run_suite "$ZX_ROOT/build/asan" "-L ^(cpp|sanitized)$" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" \
  -DZARVIX_SANITIZE=address,undefined -DZARVIX_BUILD_MODULE=ON -DZARVIX_BUILD_BENCH=OFF
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" run_suite "$ZX_ROOT/build/tsan" \
  "-L ^(cpp|sanitized)$ -R ^((exact|huang|top|cubemesh|mesh)\.|python\.)" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZARVIX_SANITIZE=thread -DZARVIX_BUILD_MODULE=ON -DZARVIX_BUILD_BENCH=OFF
echo "all test suites passed"
