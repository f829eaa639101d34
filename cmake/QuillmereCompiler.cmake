# Compiler settings shared by every target.

set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)

# ccache turns the second build of the JUCE modules into a few seconds; CI keeps
# its cache between the configure and build steps of one run.
find_program(QUILLMERE_CCACHE ccache)
if(QUILLMERE_CCACHE)
    set(CMAKE_C_COMPILER_LAUNCHER "${QUILLMERE_CCACHE}")
    set(CMAKE_CXX_COMPILER_LAUNCHER "${QUILLMERE_CCACHE}")
endif()

# The math engine must give the same bits in the sequencer, the editor and the
# MIDI export, on every machine. Fused multiply-add changes the last bit of
# products that are summed, so contraction is off everywhere and nothing asks for
# -ffast-math or -march=native (which would enable FMA instructions).
add_compile_options(-ffp-contract=off)

if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    # clang rewrites pow (2.0, x) as exp2 (x), which is not always the same
    # double; the shipped code is built with g++.
    message(STATUS "Quillmere: clang builds are for sanitizers and fuzzing only")
endif()
