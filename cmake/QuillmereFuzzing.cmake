# libFuzzer targets (QUILLMERE_BUILD_FUZZERS, clang only). With the option on,
# every target of the build is compiled with coverage instrumentation, ASan and
# UBSan, so the fuzzers exercise the very shared library the plug-ins link; such
# a build is for fuzzing only (scripts/fuzz.sh keeps it in build-fuzz).

option(QUILLMERE_BUILD_FUZZERS "Build the libFuzzer targets (clang only)" OFF)
set(QUILLMERE_FUZZ_LONG_SECONDS 3600 CACHE STRING
    "Seconds each fuzzer runs for the fuzz-long target")

if(NOT QUILLMERE_BUILD_FUZZERS)
    return()
endif()

if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "QUILLMERE_BUILD_FUZZERS needs clang (libFuzzer); configure with CC=clang CXX=clang++")
endif()

if(QUILLMERE_SANITIZE)
    message(FATAL_ERROR "QUILLMERE_BUILD_FUZZERS brings its own sanitizers; leave QUILLMERE_SANITIZE empty")
endif()

# fuzzer-no-link instruments without pulling in libFuzzer's main(); only the
# fuzzer executables link it. UBSan findings abort so that libFuzzer keeps the
# input, as it does for ASan's.
set(QUILLMERE_FUZZ_SANITIZERS -fsanitize=address,undefined -fno-sanitize-recover=undefined)
add_compile_options(-fsanitize=fuzzer-no-link ${QUILLMERE_FUZZ_SANITIZERS} -fno-omit-frame-pointer)
add_link_options(${QUILLMERE_FUZZ_SANITIZERS})
add_compile_definitions(QUILLMERE_SANITIZED=1)

# One fuzzer executable: its LLVMFuzzerTestOneInput plus the entry points shared
# with the regression test, linked against the command-line tool's library (for
# the MIDI reader they call) and through it the plug-in's shared code.
function(quillmere_add_fuzzer name)
    add_executable(${name} ${ARGN}
        "${PROJECT_SOURCE_DIR}/tests/fuzz/FuzzEntryPoints.cpp")
    target_link_libraries(${name} PRIVATE quillmere_cli_core)
    quillmere_use_warnings(${name})
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${QUILLMERE_BIN_DIR}")
    set_property(GLOBAL APPEND PROPERTY QUILLMERE_FUZZERS ${name})
endfunction()

# `cmake --build build-fuzz --target fuzz-long`: every fuzzer for
# QUILLMERE_FUZZ_LONG_SECONDS, through the same runner as scripts/fuzz.sh
# (scratch corpus and crash files in this build directory).
function(quillmere_add_fuzz_long_target)
    get_property(fuzzers GLOBAL PROPERTY QUILLMERE_FUZZERS)
    add_custom_target(fuzz-long
        COMMAND ${CMAKE_COMMAND} -E env "QUILLMERE_FUZZ_BUILD_DIR=${CMAKE_BINARY_DIR}"
                bash "${PROJECT_SOURCE_DIR}/scripts/fuzz.sh" --no-build ${QUILLMERE_FUZZ_LONG_SECONDS}
        WORKING_DIRECTORY "${PROJECT_SOURCE_DIR}"
        USES_TERMINAL
        VERBATIM)
    add_dependencies(fuzz-long ${fuzzers})
endfunction()
