#!/usr/bin/env bash
# Builds everything (installing missing Debian packages when run as root)
# and runs the main job.
source "$(dirname "$0")/scripts/common.sh"
zx_install_packages
zx_configure "$ZX_ROOT/build/release"
cmake --build "$ZX_ROOT/build/release" -j "$ZX_JOBS"
"$ZX_ROOT/scripts/main-job.sh"
