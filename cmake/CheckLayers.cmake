# Fails when a source file includes a folder of a layer above its own. The layers, bottom to top
# (a folder may include its own layer and those below it):
#   1 platform, foundation    2 model    3 pdf/file, pdf/resources, pdf/content    4 annotations
#   5 pdf/writer    6 edit    7 document    8 export    9 imageeditor, tools    10 render
#   11 app    12 gui    13 the programs' entries (app/main.cpp, app/window_main.cpp, app/scan_main.cpp)
# The companion tools' logic is headless core and never paints; the page painter (QtGui) sits
# above it and paints the Word converter's page preview too.
# Run as a CTest entry: cmake -DSRC=<src folder> -P CheckLayers.cmake
cmake_policy(SET CMP0057 NEW)
set(layers
  platform=1 foundation=1 model=2 pdf/file=3 pdf/resources=3 pdf/content=3 annotations=4 pdf/writer=5
  edit=6 document=7 export=8 imageeditor=9 tools=9 render=10 app=11 gui=12
  app/main.cpp=13 app/window_main.cpp=13 app/scan_main.cpp=13)

# The layer of a path under src/ (its longest matching prefix) in `out_rank`, its folder in `out_name`.
function(layer_of path out_rank out_name)
  set(best_rank "")
  set(best_name "")
  set(best_length 0)
  foreach(entry ${layers})
    string(REPLACE "=" ";" parts "${entry}")
    list(GET parts 0 prefix)
    list(GET parts 1 rank)
    string(LENGTH "${prefix}" length)
    if((path STREQUAL prefix OR path MATCHES "^${prefix}/") AND length GREATER best_length)
      set(best_rank ${rank})
      set(best_name ${prefix})
      set(best_length ${length})
    endif()
  endforeach()
  set(${out_rank} "${best_rank}" PARENT_SCOPE)
  set(${out_name} "${best_name}" PARENT_SCOPE)
endfunction()

# A relative or wrong folder would match no file and pass having checked nothing.
if(NOT IS_ABSOLUTE "${SRC}" OR NOT IS_DIRECTORY "${SRC}")
  message(FATAL_ERROR "layer check: SRC must be the absolute path of the source folder, not '${SRC}'")
endif()
file(GLOB_RECURSE files RELATIVE ${SRC} ${SRC}/*.h ${SRC}/*.cpp)
if(NOT files)
  message(FATAL_ERROR "layer check: no source file under ${SRC}")
endif()
set(bad "")
foreach(f ${files})
  layer_of("${f}" own_rank own_name)
  if(own_rank STREQUAL "")
    list(APPEND bad "${f}: in no layer (add its folder to cmake/CheckLayers.cmake)")
    continue()
  endif()
  file(STRINGS ${SRC}/${f} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"]+\"")
  foreach(line ${lines})
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1" included "${line}")
    layer_of("${included}" rank name)
    if(rank STREQUAL "" OR rank LESS_EQUAL own_rank)
      continue()
    endif()
    list(APPEND bad "${f} (${own_name}, layer ${own_rank}) includes ${included} (${name}, layer ${rank})")
  endforeach()
endforeach()
if(bad)
  list(JOIN bad "\n  " text)
  message(FATAL_ERROR "Files include a layer above their own:\n  ${text}")
endif()
