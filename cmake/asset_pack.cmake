# The art and sound pack is built once per source tree, natively, into
# build/pack, whichever preset asks for it (the browser build too): the pack's
# own build (assets/CMakeLists.txt) runs under a lock, so presets built side by
# side wait for one another instead of racing, and find it done. Every preset's
# TW_ASSET_DIR is that one folder; TW_PACK_STAMP changes whenever a file in it
# does.
set(TW_PACK_BUILD_DIR ${TW_PACK_DIR}-build)
set(TW_PACK_STAMP ${TW_PACK_BUILD_DIR}/pack.stamp)
add_custom_target(tw_assets ALL
  COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${PROJECT_SOURCE_DIR}/assets -DBUILD_DIR=${TW_PACK_BUILD_DIR}
          -DPACK_DIR=${TW_PACK_DIR} -DGENERATOR=${CMAKE_GENERATOR} -P ${CMAKE_CURRENT_LIST_DIR}/build_pack.cmake
  BYPRODUCTS ${TW_PACK_STAMP}
  COMMENT "The asset pack (${TW_PACK_DIR})"
  VERBATIM)
