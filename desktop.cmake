# The desktop program tarvik: the window on FLTK, its resources and help file.
include(GNUInstallDirs)

# WinMain and the application object.
add_library(tarvik_app STATIC shell/winmain.cc)
target_link_libraries(tarvik_app PUBLIC tarvik_engine)

# The logo and the icon named in the resource script, embedded in the program.
set(tarvik_resources_cc ${CMAKE_BINARY_DIR}/generated/tarvik_resources.cc)
add_custom_command(
  OUTPUT ${tarvik_resources_cc}
  COMMAND ${CMAKE_COMMAND} -DRC=${CMAKE_SOURCE_DIR}/shell/tarvik.rc
          -DOUT=${tarvik_resources_cc} -P ${CMAKE_SOURCE_DIR}/shell/embed_resources.cmake
  DEPENDS shell/tarvik.rc shell/res/logo.bmp shell/res/tarvik.ico
          shell/embed_resources.cmake
  COMMENT "Embedding the resources of shell/tarvik.rc")
add_library(tarvik_resources OBJECT ${tarvik_resources_cc})
target_link_libraries(tarvik_resources PUBLIC tarvik_platform)

find_path(FLTK_INCLUDE_DIR FL/Fl.H)
find_library(FLTK_LIBRARY fltk)
find_library(FLTK_IMAGES_LIBRARY fltk_images)
find_package(X11)
if(NOT FLTK_INCLUDE_DIR OR NOT FLTK_LIBRARY OR NOT FLTK_IMAGES_LIBRARY OR NOT X11_FOUND)
  message(WARNING "FLTK 1.3 or X11 not found: the window program tarvik is "
                  "not built (scripts/install-deps installs them)")
  return()
endif()

# The desktop backend of the layer, on FLTK.
add_library(tarvik_desktop STATIC
  platform/desktop_message_box.cc
  platform/desktop_window_system.cc)
target_include_directories(tarvik_desktop SYSTEM PUBLIC ${FLTK_INCLUDE_DIR} ${X11_INCLUDE_DIR})
target_link_libraries(tarvik_desktop PUBLIC tarvik_platform ${FLTK_LIBRARY} ${X11_LIBRARIES})
target_compile_definitions(tarvik_desktop PRIVATE
  TARVIK_DATADIR="${CMAKE_INSTALL_FULL_DATADIR}/tarvik")

# The help file, next to the program in the build tree.
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/tarvik.hlp
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/shell/tarvik.hlp
          ${CMAKE_BINARY_DIR}/tarvik.hlp
  DEPENDS shell/tarvik.hlp)

add_executable(tarvik platform/desktop_main.cc ${CMAKE_BINARY_DIR}/tarvik.hlp)
target_link_libraries(tarvik PRIVATE tarvik_app tarvik_desktop tarvik_resources)

# The help viewer that WinHelp starts, a program of its own.
add_executable(tarvik-help platform/desktop_help_viewer.cc)
target_include_directories(tarvik-help SYSTEM PRIVATE ${FLTK_INCLUDE_DIR})
target_link_libraries(tarvik-help PRIVATE ${FLTK_IMAGES_LIBRARY} ${FLTK_LIBRARY} ${X11_LIBRARIES})
add_dependencies(tarvik tarvik-help)

install(TARGETS tarvik tarvik-help RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES shell/tarvik.hlp DESTINATION ${CMAKE_INSTALL_DATADIR}/tarvik)
install(FILES shell/tarvik.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES shell/res/tarvik.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/32x32/apps)
