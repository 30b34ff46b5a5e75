# Tests of the window: the headless shell tests and the end-to-end test in a real X server.
add_executable(window_test
  window/window_commands_test.cc
  window/layer_test.cc
  window/main_window_test.cc
  window/window_test_util.cc)
target_link_libraries(window_test PRIVATE
  tarvik_app tarvik_resources tarvik_test_util GTest::gtest_main)
gtest_discover_tests(window_test)

# The real program under Xvfb, driven by xdotool.
if(TARGET tarvik)
  add_executable(window_e2e_test window/e2e_test.cc window/screenshot.cc)
  target_include_directories(window_e2e_test SYSTEM PRIVATE ${X11_INCLUDE_DIR})
  target_link_libraries(window_e2e_test PRIVATE
    tarvik_test_util GTest::gtest_main ${X11_LIBRARIES})
  target_compile_definitions(window_e2e_test PRIVATE
    TARVIK_PROGRAM="$<TARGET_FILE:tarvik>"
    SCREENSHOT_PATH="${CMAKE_BINARY_DIR}/tarvik-window.png")
  add_dependencies(window_e2e_test tarvik)
  gtest_discover_tests(window_e2e_test PROPERTIES TIMEOUT 180)
endif()
