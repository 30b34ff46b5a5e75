# Writes a C++ source that embeds the resources named in a resource script
# and registers them by name when the program starts.
# Usage: cmake -DRC=<script.rc> -DOUT=<resources.cc> -P embed_resources.cmake
# Lines of the script: NAME BITMAP "file" or NAME ICON "file", the file
# relative to the script; lines starting with // are comments.
get_filename_component(rc_path "${RC}" ABSOLUTE)
get_filename_component(rc_dir "${rc_path}" DIRECTORY)
file(STRINGS "${RC}" lines)
set(body "")
foreach(line IN LISTS lines)
  if(line MATCHES "^[ \t]*(//.*)?$")
    continue()
  endif()
  if(NOT line MATCHES "^[ \t]*([A-Za-z_][A-Za-z0-9_]*)[ \t]+(BITMAP|ICON)[ \t]+\"([^\"]+)\"[ \t]*$")
    message(FATAL_ERROR "${RC}: cannot read the line: ${line}")
  endif()
  set(name "${CMAKE_MATCH_1}")
  set(kind "${CMAKE_MATCH_2}")
  set(file "${rc_dir}/${CMAKE_MATCH_3}")
  if(kind STREQUAL "BITMAP")
    set(type "ResourceType::kBitmap")
  else()
    set(type "ResourceType::kIcon")
  endif()
  file(READ "${file}" hex HEX)
  string(LENGTH "${hex}" hex_length)
  set(bytes "")
  set(at 0)
  while(at LESS hex_length)
    string(SUBSTRING "${hex}" ${at} 32 row)
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," row "${row}")
    string(APPEND bytes "    ${row}\n")
    math(EXPR at "${at} + 32")
  endwhile()
  string(APPEND body
    "const unsigned char k_${name}[] = {\n${bytes}};\n"
    "const ResourceRegistrar r_${name}(${type}, \"${name}\", k_${name},\n"
    "                                  sizeof k_${name});\n\n")
endforeach()
file(WRITE "${OUT}.tmp"
  "// Written by embed_resources.cmake from the resource script; do not edit.\n"
  "#include \"platform/linux/resources.h\"\n\nnamespace {\n\n${body}}  // namespace\n")
execute_process(COMMAND "${CMAKE_COMMAND}" -E copy_if_different "${OUT}.tmp" "${OUT}")
file(REMOVE "${OUT}.tmp")
