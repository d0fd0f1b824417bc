# scratch_library(NAME ROOT <folder under src> SOURCES ... [DEPS ...] [PRIVATE_DEPS ...] [EXCLUDE ...])
# One static library from the listed sources. Its headers are reachable only through its own
# include root, a folder in the build tree that holds just this layer (EXCLUDE leaves out
# sub-folders that are layers of their own), so a layer sees its own headers and those of the
# layers it depends on, and the build refuses an include that points up.
function(scratch_library name)
  cmake_parse_arguments(ARG "" "ROOT" "SOURCES;DEPS;PRIVATE_DEPS;EXCLUDE" ${ARGN})
  set(root ${CMAKE_BINARY_DIR}/include-roots/${name})
  set(from ${PROJECT_SOURCE_DIR}/src/${ARG_ROOT})
  set(to ${root}/${ARG_ROOT})
  file(REMOVE_RECURSE ${root})
  if(ARG_EXCLUDE)
    file(MAKE_DIRECTORY ${to})
    file(GLOB entries RELATIVE ${from} ${from}/*)
    foreach(entry IN LISTS entries)
      if(NOT entry IN_LIST ARG_EXCLUDE)
        file(CREATE_LINK ${from}/${entry} ${to}/${entry} SYMBOLIC)
      endif()
    endforeach()
  else()
    get_filename_component(parent ${to} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${from} ${to} SYMBOLIC)
  endif()
  list(TRANSFORM ARG_SOURCES PREPEND ${from}/)
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${root})
  # Positions in log lines read as source paths, whichever root a header came through.
  target_compile_options(${name} PUBLIC -fmacro-prefix-map=${root}/=src/)
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  scratch_warnings(${name})
endfunction()
# scratch_test(NAME DIR [ONLY regex...] [EXCLUDE regex...] DEPS...): one GoogleTest program from
# every .cpp below DIR; with ONLY, those whose path matches one of the regexes; less those that
# match one of EXCLUDE.
function(scratch_test name dir)
  cmake_parse_arguments(ARG "" "" "DEPS;ONLY;EXCLUDE" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(ARG_ONLY)
    list(JOIN ARG_ONLY "|" only)
    list(FILTER sources INCLUDE REGEX "${only}")
  endif()
  foreach(re IN LISTS ARG_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "${re}")
  endforeach()
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  # Test files share gtest, gmock and the JSON library, whose code each file would otherwise
  # parse and generate again; compiled a batch at a time they cost well under half as much.
  # So names local to one test file must be unique within its test program.
  if(NOT SCRATCH_TEST_BATCH EQUAL 1)
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${SCRATCH_TEST_BATCH})
  endif()
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_compile_definitions(${name} PRIVATE
    SCRATCH_RESOURCE_DIR="${SCRATCH_RESOURCE_DIR}"
    SCRATCH_TEST_DATA="${PROJECT_SOURCE_DIR}/tests/data"
    SCRATCH_GAME_BIN="$<TARGET_FILE:scratch-game>"
    SCRATCH_LSAN_SUPPRESSIONS="${PROJECT_SOURCE_DIR}/tests/lsan.supp")
  scratch_warnings(${name})
  # Leaks of the system's own libraries are named in lsan.supp; any other leak fails the test.
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ENVIRONMENT
    "SDL_AUDIODRIVER=dummy;SDL_VIDEODRIVER=dummy;LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp")
endfunction()
