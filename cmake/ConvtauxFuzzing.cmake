# Settings of a fuzzing build (CONVTAUX_BUILD_FUZZERS): libFuzzer with
# AddressSanitizer and UndefinedBehaviorSanitizer.  Included before the
# project's libraries are defined, so that every library is instrumented for
# coverage and memory errors; only the fuzz targets link libFuzzer's main.

if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  message(FATAL_ERROR
    "CONVTAUX_BUILD_FUZZERS needs clang (libFuzzer); the C++ compiler is "
    "${CMAKE_CXX_COMPILER_ID} (${CMAKE_CXX_COMPILER}).  Configure with "
    "-DCMAKE_CXX_COMPILER=clang++ in a fresh build folder, or use the fuzz preset.")
endif()

# Every undefined behaviour stops the run as a crash: a fuzzer only reports
# what ends the process.
add_compile_options(-fsanitize=fuzzer-no-link,address,undefined
                    -fno-sanitize-recover=all -fno-omit-frame-pointer)
add_link_options(-fsanitize=address,undefined)

# convtaux_fuzzers builds every fuzz target and only what they need (the
# fuzz build preset builds just this).
add_custom_target(convtaux_fuzzers)

# convtaux_add_fuzzer(NAME source LIBS libs...)
function(convtaux_add_fuzzer name source)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  convtaux_add_executable(${name} ${source})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/fuzz)
  add_dependencies(convtaux_fuzzers ${name})
endfunction()
