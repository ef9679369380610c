# Tests that run the real executable: built after it and the asset pack, told
# where both are, able to read the game's scene registry, and labelled.
#   tw_executable_tests(NAME SOURCES file... LABEL label [TIMEOUT seconds]
#                       [NO_LEAK_CHECK] [DEFINES NAME="value"...] [LIBS target...])
# NO_LEAK_CHECK: under the sanitizers the test program itself runs without
# the leak check (it loads libraries whose own leaks it would report).
function(tw_executable_tests name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "NO_LEAK_CHECK" "LABEL;TIMEOUT" "SOURCES;DEFINES;LIBS")
  add_executable(${name} ${arg_SOURCES})
  target_link_libraries(${name} PRIVATE tw_game GTest::gtest_main ${arg_LIBS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_definitions(${name} PRIVATE TW_TIDEWYN="$<TARGET_FILE:tidewyn>" TW_ASSET_DIR="${TW_ASSET_DIR}"
                                             ${arg_DEFINES})
  add_dependencies(${name} tidewyn)
  if(TARGET tw_assets)
    add_dependencies(${name} tw_assets)
  endif()
  set(properties LABELS ${arg_LABEL})
  if(arg_TIMEOUT)
    list(APPEND properties TIMEOUT ${arg_TIMEOUT})
  endif()
  if(TW_SANITIZE AND arg_NO_LEAK_CHECK)
    list(APPEND properties ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0")
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST PROPERTIES ${properties})
endfunction()
