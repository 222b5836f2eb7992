# Fails when a folder of src/ includes a folder above it in the layer order, or when a folder is
# not placed in the order at all: the layering is checked by the build, not only by a document.
# Run as: cmake -DSOURCE_DIR=<src> -P check_layers.cmake
#
# Lowest first: a folder may include only itself and the folders before it.
set(layers
  util settings timing midi score lyrics state bank history perform piano keys melody files sound serial tools monitor
  audio_export voice session devices ui app)

file(GLOB folders LIST_DIRECTORIES true RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/*)
set(faults)
foreach(folder IN LISTS folders)
  if(NOT IS_DIRECTORY ${SOURCE_DIR}/${folder})
    continue()
  endif()
  list(FIND layers ${folder} rank)
  if(rank EQUAL -1)
    list(APPEND faults "src/${folder}/ has no place in the layer order")
    continue()
  endif()
  file(GLOB_RECURSE sources RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/${folder}/*.h ${SOURCE_DIR}/${folder}/*.cpp)
  foreach(source IN LISTS sources)
    file(STRINGS ${SOURCE_DIR}/${source} includes REGEX "^#include \"[a-z_]+/")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^#include \"([a-z_]+)/.*" "\\1" included "${line}")
      list(FIND layers ${included} includedRank)
      if(includedRank GREATER rank)
        string(REGEX REPLACE "^#include \"([^\"]+)\".*" "\\1" header "${line}")
        list(APPEND faults "src/${source} includes ${header}: ${included}/ is above ${folder}/")
      endif()
    endforeach()
  endforeach()
endforeach()

if(faults)
  list(JOIN faults "\n  " text)
  message(FATAL_ERROR "Includes against the layer order:\n  ${text}")
endif()
message(STATUS "every include of src/ follows the layer order")
