# Cross-build for the terminal: ARM, EABI soft-float, glibc, with Debian's
# g++-arm-linux-gnueabi.
#
#   cmake -S . -B build-arm -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/arm-linux-gnueabi.cmake
#
# (./run arm does that.) Programs are linked statically: they need nothing
# from the firmware image but the kernel, and run as they are under qemu-arm.
# Packages (libpng, Google Benchmark) are looked up in the target's sysroot
# only, so what exists only for the host is not found and its parts of the
# build are left out. GoogleTest is built from its sources with this compiler
# (UISVR_GTEST_SOURCE_DIR, see tests/CMakeLists.txt). Where qemu-arm is
# installed it runs the target's programs at build and test time (test
# discovery, ctest).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR arm)

set(UISVR_CROSS_TRIPLE arm-linux-gnueabi)
set(CMAKE_C_COMPILER ${UISVR_CROSS_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${UISVR_CROSS_TRIPLE}-g++)

set(CMAKE_FIND_ROOT_PATH /usr/${UISVR_CROSS_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# pkg-config too: the target's .pc files (Debian's multiarch folder), never
# the host's.
set(ENV{PKG_CONFIG_LIBDIR}
  "/usr/lib/${UISVR_CROSS_TRIPLE}/pkgconfig:/usr/${UISVR_CROSS_TRIPLE}/lib/pkgconfig:/usr/share/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")

# Each function and object in a section of its own, so that the linker drops
# what nothing uses: 8 % off the stripped server, mostly from the static C
# library. (-Os instead of -O2 saves under 1 % more, so the build types keep
# their optimisation; -O3, that of Release, trips GCC 12's false -Wrestrict
# warnings in std::string.)
set(CMAKE_C_FLAGS_INIT "-ffunction-sections -fdata-sections")
set(CMAKE_CXX_FLAGS_INIT "-ffunction-sections -fdata-sections")
# GCC notes where the ARM calling convention changed in GCC 7.1; everything
# here is built by one compiler, so it does not matter.
string(APPEND CMAKE_CXX_FLAGS_INIT " -Wno-psabi")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -Wl,--gc-sections")

# (A dynamically linked build gives its own, with the target's libraries:
# "-DCMAKE_CROSSCOMPILING_EMULATOR=qemu-arm;-L;/usr/arm-linux-gnueabi".)
find_program(UISVR_QEMU_ARM qemu-arm)
if(UISVR_QEMU_ARM AND NOT CMAKE_CROSSCOMPILING_EMULATOR)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${UISVR_QEMU_ARM})
endif()
