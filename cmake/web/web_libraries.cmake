# The browser build links the libraries scripts/web-deps built for WebAssembly
# into build/web-deps/prefix; GL and EGL come with emscripten. The targets keep
# the names the native build gets from pkg-config, so nothing else changes.
set(TW_WEB_PREFIX "${PROJECT_SOURCE_DIR}/build/web-deps/prefix" CACHE PATH
    "Where scripts/web-deps installed SDL2, SDL2_mixer, SDL2_image and pugixml for the browser")
if(NOT EXISTS "${TW_WEB_PREFIX}/lib/libSDL2.a")
  message(FATAL_ERROR "No browser libraries in ${TW_WEB_PREFIX}: run scripts/web-deps (or scripts/web --build)")
endif()

function(tw_web_library target)
  add_library(${target} INTERFACE IMPORTED GLOBAL)
  list(TRANSFORM ARGN PREPEND "${TW_WEB_PREFIX}/lib/")
  # Not as system headers: emscripten's own SDL 1 headers would come first.
  set_target_properties(${target} PROPERTIES SYSTEM OFF
    INTERFACE_INCLUDE_DIRECTORIES "${TW_WEB_PREFIX}/include/SDL2;${TW_WEB_PREFIX}/include"
    INTERFACE_LINK_LIBRARIES "${ARGN}")
endfunction()

tw_web_library(PkgConfig::SDL2 libSDL2.a)
tw_web_library(PkgConfig::SDL2_MIXER libSDL2_mixer.a)
tw_web_library(PkgConfig::SDL2_IMAGE libSDL2_image.a)
tw_web_library(pugixml::pugixml libpugixml.a)
add_library(PkgConfig::GLESV2 INTERFACE IMPORTED GLOBAL)
add_library(PkgConfig::EGL INTERFACE IMPORTED GLOBAL)
