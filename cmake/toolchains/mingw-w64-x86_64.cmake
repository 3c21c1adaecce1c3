# Cross build for 64-bit Windows with Debian's MinGW-w64 (the POSIX-threads flavour, which std::thread needs).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(ZERONE_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${ZERONE_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ZERONE_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${ZERONE_MINGW_TRIPLET}-windres)
set(CMAKE_AR ${ZERONE_MINGW_TRIPLET}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${ZERONE_MINGW_TRIPLET}-gcc-ranlib-posix CACHE FILEPATH "")

# Libraries and headers come from the MinGW sysroot and the Qt built for Windows (ZERONE_QT_WINDOWS, its
# folder), programs from the host.
set(CMAKE_FIND_ROOT_PATH /usr/${ZERONE_MINGW_TRIPLET} ${ZERONE_QT_WINDOWS})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Tests run under Wine.
set(CMAKE_CROSSCOMPILING_EMULATOR /usr/lib/wine/wine64) # Debian's wine64 package
