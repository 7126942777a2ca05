# Cross build for 64-bit ARM Linux with Debian's cross compiler
# (g++-aarch64-linux-gnu) against arm64 libraries installed beside the native
# ones (multiarch: /usr/lib/aarch64-linux-gnu). Test programs run under
# qemu-user. scripts/setup.sh arm64 installs all of it; `make test-arm64` uses it.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(QZ_TRIPLET aarch64-linux-gnu)

set(CMAKE_C_COMPILER ${QZ_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${QZ_TRIPLET}-g++)
set(CMAKE_LIBRARY_ARCHITECTURE ${QZ_TRIPLET})

# pkg-config reads the arm64 .pc files only.
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/${QZ_TRIPLET}/pkgconfig:/usr/share/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")

# Runs test programs (gtest_discover_tests, ctest). The arm64 C library from
# multiarch gives the loader at its usual path, so qemu needs no -L.
find_program(QZ_QEMU qemu-aarch64 REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${QZ_QEMU})
