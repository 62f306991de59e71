# Cross-build for the terminal: ARM, EABI soft-float, glibc, with Debian's
# g++-arm-linux-gnueabi.
#
#   cmake -S . -B build-arm -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/arm-linux-gnueabi.cmake
#
# (./run arm does that.) UISVR_ARM_LINK says how the programs are linked:
# "dynamic" (the default, what a firmware ships: against the terminal's
# shared C and C++ libraries, run under qemu-arm with the cross sysroot) or
# "static" (they need nothing from the image but the kernel).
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
# An application's cross-build (this file as installed, PREFIX/share/uisvr):
# UISVR_SYSROOT (-D or the environment) names the folder the terminal's tree
# was installed into (./run install ARCH=arm DESTDIR=DIR), searched as a
# root too, so that find_package(uisvr-client) finds the ARM package there.
if(NOT DEFINED UISVR_SYSROOT AND DEFINED ENV{UISVR_SYSROOT})
  set(UISVR_SYSROOT "$ENV{UISVR_SYSROOT}")
endif()
if(UISVR_SYSROOT)
  list(APPEND CMAKE_FIND_ROOT_PATH "${UISVR_SYSROOT}")
  set(ENV{UISVR_SYSROOT} "${UISVR_SYSROOT}")  # for try_compile's projects
endif()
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
# library. (-Os instead of -O2 saves 4 kB more but triples the instructions
# of drawing a screen, measured on the host, so the build types keep their
# optimisation; -O3, that of Release, trips GCC 12's false -Wrestrict
# warnings in std::string.)
#
# Thumb code: 16 % smaller than ARM code at the same -O2 (63 kB against 76 kB
# for the dynamic server); the C library stays as the distribution built it.
set(CMAKE_C_FLAGS_INIT "-mthumb -ffunction-sections -fdata-sections")
set(CMAKE_CXX_FLAGS_INIT "-mthumb -ffunction-sections -fdata-sections")
# GCC notes where the ARM calling convention changed in GCC 7.1; everything
# here is built by one compiler, so it does not matter.
string(APPEND CMAKE_CXX_FLAGS_INIT " -Wno-psabi")
if(NOT DEFINED UISVR_ARM_LINK)
  set(UISVR_ARM_LINK dynamic)
endif()
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES UISVR_ARM_LINK)
# Segments aligned to the 4 KiB pages of a 32-bit ARM kernel (the only
# size it has): newer linkers (Debian 13's) align them to 64 KiB by default,
# which puts the dynamic server's data segment 64 KiB into its file, past
# the firmware's 64 KiB whatever the size of its code.
set(arm_page_flags "-Wl,-z,max-page-size=4096 -Wl,-z,common-page-size=4096")
if(UISVR_ARM_LINK STREQUAL "static")
  set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -Wl,--gc-sections ${arm_page_flags}")
elseif(UISVR_ARM_LINK STREQUAL "dynamic")
  set(CMAKE_EXE_LINKER_FLAGS_INIT "-Wl,--gc-sections ${arm_page_flags}")
else()
  message(FATAL_ERROR "UISVR_ARM_LINK is \"${UISVR_ARM_LINK}\": dynamic or static")
endif()

find_program(UISVR_QEMU_ARM qemu-arm)
if(UISVR_QEMU_ARM AND NOT CMAKE_CROSSCOMPILING_EMULATOR)
  if(UISVR_ARM_LINK STREQUAL "static")
    set(CMAKE_CROSSCOMPILING_EMULATOR ${UISVR_QEMU_ARM})
  else()
    set(CMAKE_CROSSCOMPILING_EMULATOR ${UISVR_QEMU_ARM} -L ${CMAKE_FIND_ROOT_PATH})
  endif()
endif()
