# Shared by build.sh and test.sh: installs what is missing and configures
# one build directory.
set -euo pipefail

ZX_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
ZX_JOBS=$(nproc)
ZX_PACKAGES=(g++ cmake make gzip zlib1g-dev pybind11-dev libgtest-dev libgmock-dev libbenchmark-dev
  libcgal-dev libgmp-dev libmpfr-dev)

zx_install_packages() {
  local missing=() p
  for p in "${ZX_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -ne 0 ]; then
    echo "Missing Debian packages: ${missing[*]}; install them (or run this as root)." >&2
    exit 1
  fi
  apt-get update
  DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
}

# The interpreter the module is built for: $ZARVIX_PYTHON, else pyenv's 3.12.1, else python3.12.
zx_python() {
  if [ -n "${ZARVIX_PYTHON:-}" ]; then echo "$ZARVIX_PYTHON"; return; fi
  if command -v pyenv >/dev/null && PYENV_VERSION=3.12.1 pyenv which python3.12 >/dev/null 2>&1; then
    PYENV_VERSION=3.12.1 pyenv which python3.12; return
  fi
  command -v python3.12 || { echo "CPython 3.12 not found; set ZARVIX_PYTHON to a python3.12" >&2; exit 1; }
}

# zx_configure <build dir> [cmake options...]
zx_configure() {
  local dir=$1; shift
  cmake -S "$ZX_ROOT" -B "$dir" -DPython3_EXECUTABLE="$(zx_python)" "$@" >/dev/null
}
