# Cross build for 32-bit Windows (the shipping target on real Windows).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(KEM_TRIPLET i686-w64-mingw32)
set(CMAKE_C_COMPILER   ${KEM_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${KEM_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER  ${KEM_TRIPLET}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${KEM_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_C_FLAGS_INIT   "-msse2 -mfpmath=sse")
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse")
set(KEM_RUNTIME_DLLS
    /usr/lib/gcc/${KEM_TRIPLET}/12-posix/libstdc++-6.dll
    /usr/lib/gcc/${KEM_TRIPLET}/12-posix/libgcc_s_dw2-1.dll
    /usr/${KEM_TRIPLET}/lib/libwinpthread-1.dll)
