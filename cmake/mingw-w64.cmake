# The build for Windows: 64-bit programs made by Debian's mingw-w64 cross
# compiler with POSIX threads (std::thread and std::mutex, for -j), its
# runtime (libgcc, libstdc++, winpthread) linked in statically, so that no
# DLL has to sit beside the programs. Used by `make windows`:
#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(tarvik_mingw x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${tarvik_mingw}-gcc-posix)
set(CMAKE_CXX_COMPILER ${tarvik_mingw}-g++-posix)
set(CMAKE_RC_COMPILER ${tarvik_mingw}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${tarvik_mingw})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# -static takes the static winpthread too, which -static-libstdc++ alone
# leaves a DLL.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
# GCC keeps Windows' stack aligned to 16 bytes only, so a spilled AVX2
# register must be moved unaligned (the line coders of
# engine/symbols_simd.cc; the aligned moves crash).
set(CMAKE_CXX_FLAGS_INIT "-Wa,-muse-unaligned-vector-move")
