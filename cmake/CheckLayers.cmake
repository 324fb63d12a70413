# Fails when a source file includes a folder of a layer above its own: the command line and
# start-up (app/) and the windows (gui/) sit at the top, and the headless core never reaches up
# to them. Run as a CTest entry: cmake -DSRC=<src folder> -P CheckLayers.cmake
file(GLOB_RECURSE files RELATIVE ${SRC} ${SRC}/*.h ${SRC}/*.cpp)
set(bad "")
foreach(f ${files})
  if(f MATCHES "^(app|gui)/")
    continue()
  endif()
  file(STRINGS ${SRC}/${f} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"(app|gui)/")
  foreach(line ${lines})
    string(STRIP "${line}" line)
    list(APPEND bad "${f}: ${line}")
  endforeach()
endforeach()
if(bad)
  list(JOIN bad "\n  " text)
  message(FATAL_ERROR "Files below app/ and gui/ include them:\n  ${text}")
endif()
