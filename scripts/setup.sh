# Shared set-up of ./test and ./run: installs the Debian packages the project
# needs when they are missing, then configures and builds the main tree.
# Sourced, not run.

TOVALIK_PACKAGES=(
  cmake ninja-build g++ make pkg-config ccache
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev
  libpugixml-dev libxml2-utils
  libglib2.0-dev
  qt6-base-dev qt6-svg-dev qt6-charts-dev qt6-qpa-plugins qt6-translations-l10n fonts-dejavu-core
  sdcc
  tinyproxy lighttpd curl
  python3 python3-scipy python3-numpy
  poppler-utils
)

install_packages() {
  local missing=()
  for p in "${TOVALIK_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo=sudo
  $sudo apt-get update -q || return 1
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q "${missing[@]}" || return 1
}

# build_tree <build folder> [cmake options...]
build_tree() {
  local dir=$1; shift
  cmake -S "$TOP" -B "$TOP/$dir" -G Ninja $(launcher_options) "$@" >/dev/null || return 1
  cmake --build "$TOP/$dir" || return 1
}

# Rebuilds of the three configurations (and of other checkouts of the tree)
# reuse each other's objects through ccache when it is there.
launcher_options() {
  command -v ccache >/dev/null || return 0
  echo "-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache"
}
export CCACHE_BASEDIR="$TOP"
export CCACHE_NOHASHDIR=1

JOBS=$(nproc 2>/dev/null || echo 2)
