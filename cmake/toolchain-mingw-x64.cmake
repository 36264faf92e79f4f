# Cross build for 64-bit Windows with the posix-thread mingw-w64 toolchain.
# This is the build that the tests run under wine64.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(KEM_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER   ${KEM_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${KEM_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER  ${KEM_TRIPLET}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${KEM_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(KEM_RUNTIME_DLLS
    /usr/lib/gcc/${KEM_TRIPLET}/12-posix/libstdc++-6.dll
    /usr/lib/gcc/${KEM_TRIPLET}/12-posix/libgcc_s_seh-1.dll
    /usr/${KEM_TRIPLET}/lib/libwinpthread-1.dll)
