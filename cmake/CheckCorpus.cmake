# Fails under CI=true when the shared corpus is missing: every corpus test would skip, and the run
# would pass having compared nothing. Elsewhere a missing corpus only skips those tests.
#   cmake -DCORPUS=<folder> -P CheckCorpus.cmake
if(NOT IS_DIRECTORY "${CORPUS}/qpdf" OR NOT IS_DIRECTORY "${CORPUS}/pdfjs")
  if("$ENV{CI}" STREQUAL "true")
    message(FATAL_ERROR "CI=true but the shared corpus is missing at ${CORPUS}: the corpus tests would compare nothing")
  endif()
  message(STATUS "no corpus at ${CORPUS}: the corpus tests skip")
endif()
