#!/usr/bin/env bash
# Installs the Debian 12 packages that the build and the tests need, and only those.
# This is the one list of the project's dependencies; it installs nothing already present.
set -euo pipefail

PACKAGES=(
  # toolchain
  g++ cmake ninja-build pkg-config
  # OpenCL: loader, headers, the CPU runtime and its inspector
  ocl-icd-opencl-dev opencl-c-headers clinfo pocl-opencl-icd
  # libraries (OpenCV serves the tests, the test host and the examples; the plug-in and the
  # programs decode PNG with libpng)
  libpng-dev libopencv-dev libsqlite3-dev libsqlitecpp-dev nlohmann-json3-dev libcereal-dev
  libexiv2-dev libarmadillo-dev libssl-dev libsodium-dev libcurl4-openssl-dev zlib1g-dev libzip-dev
  # Qt 6 for the desktop programs, and fonts so offscreen text has real metrics
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev qt6-image-formats-plugins fonts-dejavu-core
  # fuzzing: clang 16 with libFuzzer and the sanitizer runtimes, llvm-symbolizer for readable reports
  clang-16 libclang-rt-16-dev llvm-16
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev
  # the Debian package of the bundle: dpkg-shlibdeps, and file, which CPack uses to find binaries;
  # its checks: lintian, and hardening-check from devscripts
  dpkg-dev file lintian devscripts
  # independent references used by the tests
  python3 python3-numpy python3-opencv python3-msgpack python3-nacl
  opencolorio-tools ffmpeg sqlite3 exiv2 openssl
  # screenshots of the desktop programs under a virtual X server
  xvfb xauth
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "deps: all ${#PACKAGES[@]} packages present"
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
