# Shared build steps for scripts/run and scripts/test (sourced, not run).
# Build trees live under build/: native, fuzz, win64, win32.

TOP=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

configure_native() {
  cmake -S "$TOP" -B "$TOP/build/native" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTIDEWALL_SANITIZE=ON -DTIDEWALL_WERROR=ON >/dev/null
}

# $1 = win64 | win32; further arguments go to CMake. The signature data may
# leave out a missing open source (with a warning) unless the caller asks
# for a complete build (-DTIDEWALL_COMPLETE_SIGDATA=ON, as scripts/test does).
configure_windows() {
  local flavour=$1; shift
  local toolchain=mingw-w64-x86_64.cmake
  [ "$flavour" = win32 ] && toolchain=mingw-w64-i686.cmake
  cmake -S "$TOP" -B "$TOP/build/$flavour" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$TOP/cmake/$toolchain" -DTIDEWALL_WERROR=ON \
    -DTIDEWALL_ZLBPACK="$TOP/build/native/bin/zlbpack" -DTIDEWALL_COMPLETE_SIGDATA=OFF "$@" >/dev/null
}

configure_fuzz() {
  CC=clang CXX=clang++ cmake -S "$TOP" -B "$TOP/build/fuzz" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTIDEWALL_FUZZ=ON -DTIDEWALL_TESTS=OFF -DTIDEWALL_BENCH=OFF >/dev/null
}
