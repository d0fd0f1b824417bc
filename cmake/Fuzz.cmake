# The fuzz build: everything is compiled with coverage for libFuzzer and with the address and
# undefined-behaviour checks, so a reader that misbehaves on some input crashes the run.
if(SCRATCH_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "SCRATCH_FUZZ needs clang (CMAKE_CXX_COMPILER=clang++) for libFuzzer")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined
                      -include ${PROJECT_SOURCE_DIR}/tests/fuzz/source_location_shim.hpp)
  add_link_options(-fsanitize=address,undefined)
endif()
