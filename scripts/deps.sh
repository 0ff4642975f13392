# Sourced by ./run and ./test: installs the Debian packages the build needs when any is missing.
talvex_need_packages() {
  local missing=() pkg
  for pkg in "$@"; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || missing+=("$pkg")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=()
  if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null; then
      echo "Not root and no sudo: install them as root with apt-get install ${missing[*]}" >&2
      return 1
    fi
    sudo=(sudo)
  fi
  "${sudo[@]}" apt-get update -q || return 1
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
}

TALVEX_BUILD_PACKAGES=(g++ cmake ninja-build pkg-config libsqlite3-dev libasound2-dev libutf8proc-dev libcairo2-dev libqpdf-dev fonts-dejavu-core libexpat1-dev libhamlib-dev libpq-dev)
TALVEX_TEST_PACKAGES=(libgtest-dev libbenchmark-dev tmux sqlite3 poppler-utils xvfb xterm xdotool fonts-dejavu-core libhamlib-utils postgresql)

# talvex_build DIR [cmake options...]: configure (once) and build into DIR.
talvex_build() {
  local dir=$1; shift
  cmake -S "$TALVEX_ROOT" -B "$dir" -G Ninja "$@" >/dev/null || return 1
  cmake --build "$dir"
}
