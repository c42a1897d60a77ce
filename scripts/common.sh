# Shared by scripts/run and scripts/test: installs the Debian packages the
# build needs when any is missing.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
PACKAGES=(cmake ninja-build g++ ccache pkg-config qt6-base-dev qt6-base-dev-tools libgl-dev
          libsqlite3-dev lld googletest libgtest-dev libgmock-dev libbenchmark-dev poppler-utils
          fonts-liberation2 qt6-base-private-dev libxcb1-dev libxcb-xtest0-dev xvfb openbox
          libxcb-damage0-dev)

ensure_packages() {
    local missing=()
    for p in "${PACKAGES[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    local cmd=(apt-get install -y --no-install-recommends "${missing[@]}")
    if [ "$(id -u)" -eq 0 ]; then
        apt-get update -qq
        DEBIAN_FRONTEND=noninteractive "${cmd[@]}"
    elif command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
        sudo apt-get update -qq
        sudo DEBIAN_FRONTEND=noninteractive "${cmd[@]}"
    else
        echo "Missing packages. Install them with:" >&2
        echo "  sudo apt-get update && sudo ${cmd[*]}" >&2
        exit 1
    fi
}

jobs() { nproc 2>/dev/null || echo 2; }

if command -v ccache >/dev/null 2>&1; then
    export CCACHE_BASEDIR="$ROOT"
    export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/tallymoor-ccache}"
    # Precompiled headers are cached only when ccache may ignore their
    # timestamps and the macros they define.
    # Debug builds carry their folder in the debug info; leaving it out of
    # the hash lets work trees and clones share one cache.
    export CCACHE_NOHASHDIR=1
    export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}"
fi
