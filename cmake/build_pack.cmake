# cmake -DSOURCE_DIR=assets -DBUILD_DIR=... -DPACK_DIR=... -DGENERATOR=... -P build_pack.cmake
# Configures the pack's native build the first time, then brings it up to date.
# One at a time per tree: presets built side by side share the pack.
file(LOCK ${BUILD_DIR}.lock GUARD PROCESS TIMEOUT 3600 RESULT_VARIABLE locked)
if(NOT locked EQUAL 0)
  message(FATAL_ERROR "The asset pack: cannot lock ${BUILD_DIR}.lock (${locked})")
endif()
# A cross build (the browser preset) must not hand its toolchain or flags on:
# the pack's tools run here, at build time.
foreach(var CC CXX CFLAGS CXXFLAGS LDFLAGS CMAKE_TOOLCHAIN_FILE CMAKE_GENERATOR CMAKE_BUILD_TYPE)
  unset(ENV{${var}})
endforeach()
if(NOT EXISTS ${BUILD_DIR}/CMakeCache.txt)
  execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${BUILD_DIR} -G ${GENERATOR}
                          -DTW_PACK_DIR=${PACK_DIR} RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    file(REMOVE ${BUILD_DIR}/CMakeCache.txt)
    message(FATAL_ERROR "The asset pack: configuring ${BUILD_DIR} failed")
  endif()
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "The asset pack: its build failed (${BUILD_DIR})")
endif()
