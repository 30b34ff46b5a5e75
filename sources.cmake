# The sources of the libraries that need no display, relative to the top
# folder: the main build and the fuzz build (fuzz/CMakeLists.txt) share them.
set(TARVIK_PLATFORM_SOURCES
  platform/application.cc
  platform/console_backend.cc
  platform/controls.cc
  platform/file_dialog.cc
  platform/gdi.cc
  platform/headless_backend.cc
  platform/help.cc
  platform/message_box.cc
  platform/recording_backend.cc
  platform/resources.cc
  platform/user.cc
  platform/window.cc
  platform/window_system.cc)

set(TARVIK_ENGINE_SOURCES
  engine/code_main.cc
  engine/decoder.cc
  engine/encoder.cc
  engine/file_name.cc
  engine/posix_disk.cc
  engine/stream.cc
  engine/symbols_simd.cc
  engine/tokenizer.cc
  shell/commands.cc
  shell/tarvik_window.cc)
