# The build for Windows (make windows, in TARVIK_WINDOWS_BUILD) tested from
# the build for Linux under Wine: the engine's suite (engine_test.exe), and
# tarvik-cli.exe against this build's tarvik-cli on the same inputs, and
# that tarvik.exe and tarvik-cli.exe need no DLL beside them; and tarvik.exe's
# window driven on Xvfb. All but the third share one Wine prefix in this build's directory, made by the fixture
# windows_wine_start and removed by windows_wine_stop. Where Wine or the
# cross compiler is missing, each says so and is skipped (77).
set(TARVIK_WINDOWS_BUILD ${CMAKE_BINARY_DIR}-windows CACHE PATH
    "the build for Windows that the Wine tests run (make windows)")
set(tarvik_wine_sh ${CMAKE_CURRENT_SOURCE_DIR}/windows/wine.sh)
set(tarvik_wine_prefix ${CMAKE_BINARY_DIR}/wine-prefix)

add_test(NAME windows_wine_start
  COMMAND sh ${tarvik_wine_sh} start ${tarvik_wine_prefix})
add_test(NAME windows_wine_stop
  COMMAND sh ${tarvik_wine_sh} stop ${tarvik_wine_prefix})
set_tests_properties(windows_wine_start PROPERTIES
  FIXTURES_SETUP wine TIMEOUT 180 SKIP_RETURN_CODE 77)
set_tests_properties(windows_wine_stop PROPERTIES
  FIXTURES_CLEANUP wine SKIP_RETURN_CODE 77)

# Left out under Wine, POSIX by nature: names that hold a backslash, a
# drive or a line end, which on Windows are paths or no names at all
# (EncoderTest.WorkedExamplesOnDisk, NameWithALineEnd...,
# CommandTest.EncodeThenDecodeComplete), and names that differ in case
# alone, which name one file on Windows (...IgnoringCase...).
add_test(NAME windows_engine
  COMMAND sh ${tarvik_wine_sh} run ${tarvik_wine_prefix}
          ${TARVIK_WINDOWS_BUILD}/tests/engine_test.exe --gtest_brief=1
          "--gtest_filter=-EncoderTest.WorkedExamplesOnDisk:EncoderTest.NameWithALineEndKeepsTheHeaderAndComesBack:CommandTest.EncodeThenDecodeComplete:*IgnoringCase*"
  WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
add_test(NAME windows_cli
  COMMAND python3 ${CMAKE_CURRENT_SOURCE_DIR}/windows/cli_against_linux.py
          $<TARGET_FILE:tarvik-cli> ${TARVIK_WINDOWS_BUILD}/tarvik-cli.exe
          ${tarvik_wine_sh} ${tarvik_wine_prefix})
# The window's glue to Windows: the field's paths, UTF-8, the help text.
add_test(NAME windows_glue
  COMMAND sh ${tarvik_wine_sh} run ${tarvik_wine_prefix}
          ${TARVIK_WINDOWS_BUILD}/tests/win32_glue_test.exe --gtest_brief=1
  WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
set_tests_properties(windows_engine windows_cli windows_glue PROPERTIES
  FIXTURES_REQUIRED wine SKIP_RETURN_CODE 77 TIMEOUT 600)
# tarvik.exe and tarvik-cli.exe run copied alone: no DLL but Windows' own.
add_test(NAME windows_static
  COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/windows/system_dlls_only.sh
          ${TARVIK_WINDOWS_BUILD}/tarvik.exe ${TARVIK_WINDOWS_BUILD}/tarvik-cli.exe)
set_tests_properties(windows_static PROPERTIES SKIP_RETURN_CODE 77)

# tarvik.exe's window under Wine on Xvfb, beside the Linux window's picture
# at scale 1 (doc/window.png); its own picture goes to
# tarvik-window-wine.png. Built where the Linux window's end-to-end test is
# (X11, Xfixes and zlib for the pictures).
if(TARGET window_e2e_test)
  add_executable(windows_window_test windows/window_e2e_test.cc
    window/screenshot.cc window/xdnd_source.cc)
  target_include_directories(windows_window_test SYSTEM PRIVATE ${X11_INCLUDE_DIR})
  target_link_libraries(windows_window_test PRIVATE tarvik_test_support
    GTest::gtest ${X11_LIBRARIES} ${X11_Xfixes_LIB} ZLIB::ZLIB)
  target_compile_definitions(windows_window_test PRIVATE
    TARVIK_EXE="${TARVIK_WINDOWS_BUILD}/tarvik.exe"
    WINE_PREFIX="${tarvik_wine_prefix}"
    LINUX_WINDOW_PICTURE="${CMAKE_SOURCE_DIR}/doc/window.png"
    WINE_SCREENSHOT_PATH="${CMAKE_BINARY_DIR}/tarvik-window-wine.png")
  add_test(NAME windows_window COMMAND windows_window_test --gtest_brief=1)
  set_tests_properties(windows_window PROPERTIES
    FIXTURES_REQUIRED wine SKIP_RETURN_CODE 77 TIMEOUT 180)
endif()
