# Every target of ours builds with warnings as errors; the fuzz build (another compiler, for
# crashes only) keeps them as warnings, the ordinary builds hold the line.
function(scratch_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wshadow -Wconversion $<$<NOT:$<BOOL:${SCRATCH_FUZZ}>>:-Werror> -Wno-missing-field-initializers
    # GCC 12 reports false positives through std::variant and std::optional, and in
    # std::string concatenation at -O3.
    $<$<CXX_COMPILER_ID:GNU>:-Wno-maybe-uninitialized>
    $<$<CXX_COMPILER_ID:GNU>:-Wno-restrict>)
endfunction()
