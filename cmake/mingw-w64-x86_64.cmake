# Cross-compiling for 64-bit Windows on Linux with Debian's MinGW-w64 (package
# g++-mingw-w64-x86-64-posix: the posix thread model, which std::thread needs).
# Used by scripts/windows-build.sh for Qt, hidapi, GoogleTest and this project.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(DALVO_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${DALVO_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${DALVO_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${DALVO_MINGW_TRIPLET}-windres)
# Search the MinGW sysroot (and the prefixes given in CMAKE_PREFIX_PATH) for
# libraries, headers and packages; programs (moc, uic, lrelease) come from the host.
set(CMAKE_FIND_ROOT_PATH /usr/${DALVO_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# This project's build (preset windows-mingw-cross) sets DALVO_WINDOWS_CACHE: the
# folder where scripts/windows-build.sh built Qt (qt/, used where it was built)
# and installed hidapi and GoogleTest (prefix/). Empty: ~/.cache/dalvo-windows.
# Builds of those dependencies themselves leave it unset.
if(DEFINED DALVO_WINDOWS_CACHE)
  if(DALVO_WINDOWS_CACHE STREQUAL "")
    set(DALVO_WINDOWS_CACHE "$ENV{HOME}/.cache/dalvo-windows")
  endif()
  list(APPEND CMAKE_FIND_ROOT_PATH ${DALVO_WINDOWS_CACHE}/qt ${DALVO_WINDOWS_CACHE}/prefix)
  list(APPEND CMAKE_PREFIX_PATH ${DALVO_WINDOWS_CACHE}/qt ${DALVO_WINDOWS_CACHE}/prefix)
  list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES DALVO_WINDOWS_CACHE)
endif()

# Tests made here run under wine (ctest, and GoogleTest's test discovery).
find_program(DALVO_WINE NAMES wine64 wine PATHS /usr/lib/wine)
if(DALVO_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${DALVO_WINE})
endif()
