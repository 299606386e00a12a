#!/bin/sh
# Installs the Debian packages a make target needs, when they are missing.
# As root it runs apt-get; otherwise it prints the command to run and fails.
# Usage: scripts/install-deps.sh GROUP...   (groups: build test bench fuzz)
set -eu

packages=""
for group in "$@"; do
  case "$group" in
    build) packages="$packages g++ cmake ninja-build make ccache" ;;
    # The test checker reads result files with VTK and meshio (tests/output).
    test)  packages="$packages libgtest-dev libgmock-dev librapidxml-dev python3-vtk9 python3-meshio" ;;
    bench) packages="$packages libbenchmark-dev libeigen3-dev librapidxml-dev gmsh" ;;
    fuzz)  packages="$packages clang libclang-rt-14-dev librapidxml-dev" ;;
    *) echo "install-deps: unknown group '$group'" >&2; exit 2 ;;
  esac
done
# rapidxml is part of every build: the station reader uses it.
packages="$packages librapidxml-dev"

missing=""
for p in $packages; do
  case " $missing " in *" $p "*) continue ;; esac
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  case "$status" in
    *"install ok installed"*) ;;
    *) missing="$missing $p" ;;
  esac
done

[ -z "$missing" ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
  echo "Missing packages:$missing" >&2
  echo "Install them with:  sudo apt-get install -y$missing" >&2
  exit 1
fi

echo "Installing:$missing"
export DEBIAN_FRONTEND=noninteractive
if ! apt-get install -y --no-install-recommends $missing; then
  apt-get update
  apt-get install -y --no-install-recommends $missing
fi
