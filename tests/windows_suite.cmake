# The engine's suite in the build for Windows (engine_test.exe) and the
# window's glue's (win32_glue_test.exe), on a
# GoogleTest built here from the sources Debian ships in /usr/src/googletest
# (no mingw-w64 build of it is packaged). The build for Linux runs it under
# Wine (windows.cmake); it is not registered here, where nothing could run
# it without Wine.
set(TARVIK_GTEST_SOURCE /usr/src/googletest CACHE PATH
    "the sources of GoogleTest, built for the build for Windows")
if(NOT EXISTS ${TARVIK_GTEST_SOURCE}/CMakeLists.txt)
  message(FATAL_ERROR "GoogleTest's sources are not in ${TARVIK_GTEST_SOURCE} "
                      "(scripts/install-deps --windows installs them)")
endif()
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
add_subdirectory(${TARVIK_GTEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest
                 EXCLUDE_FROM_ALL)

add_library(tarvik_test_support STATIC
  support/base64_model.cc
  support/conversion_test.cc
  support/faulty_disk.cc
  support/memory_disk.cc
  support/recording_reporter.cc
  support/temp_dir.cc)
target_link_libraries(tarvik_test_support PUBLIC tarvik_engine gtest)

# Left out, POSIX by nature: faults_test and named_output_test (system calls
# failed through strace, FIFOs, devices and symbolic links named by the
# user), posix_file_test (FIFOs, pipes, /proc), memory_disk_test (the memory
# disk against the real one on FIFOs, modes and links); in stream_test, the
# child whose every stat fails (fork, seccomp); in whole_files_test, modes,
# owners, files without a name, special files and links.
add_executable(engine_test
  engine/base64_stream_test.cc
  engine/commands_test.cc
  engine/convert_test.cc
  engine/decoder_test.cc
  engine/encoder_test.cc
  engine/file_name_test.cc
  engine/reference_model.cc
  engine/reference_model_test.cc
  engine/stream_test.cc
  engine/symbols_simd_test.cc
  engine/tokenizer_test.cc
  engine/whole_files_test.cc
  engine/win32_disk_test.cc)
target_link_libraries(engine_test PRIVATE tarvik_engine tarvik_test_support
                      gtest_main)

# The glue of the window to Windows (platform/win32/), its rules alone: no
# window is made, so that it runs without a display.
add_executable(win32_glue_test windows/win32_glue_test.cc)
target_link_libraries(win32_glue_test PRIVATE tarvik_win32 gtest_main)
