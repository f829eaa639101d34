# Build switches. The defaults build everything a musician installs; CI narrows
# the plug-in formats to the ones its host tests load, which halves the build.

set(QUILLMERE_FORMATS "VST3;LV2;Standalone" CACHE STRING
    "Plug-in formats to build (any of VST3, LV2, Standalone)")
option(QUILLMERE_BUILD_TESTS "Build the test suite" ON)
option(QUILLMERE_BUILD_BENCHMARKS "Build the Google Benchmark programs" OFF)

if(NOT CMAKE_BUILD_TYPE AND NOT CMAKE_CONFIGURATION_TYPES)
    set(CMAKE_BUILD_TYPE Release CACHE STRING "Build type" FORCE)
endif()

# Everything a user or a script runs lands in build/bin, whatever JUCE does with
# its own artefact folders.
set(QUILLMERE_BIN_DIR "${CMAKE_BINARY_DIR}/bin")
