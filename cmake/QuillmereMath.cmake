# The math engine (the formula families, the step mapping and the pattern) as a
# library of its own, free of the plug-in framework: the plug-in's shared code
# links it, and so do the command-line tool, the tests and the benchmarks
# through it, while a test or a benchmark can also evaluate a formula from a
# plain parameter record without building a processor. Keeping it apart also
# keeps it honest: a framework include here fails to build.

add_library(quillmere_math STATIC
    source/math/WavesFamily.cpp
    source/math/GeometryFamily.cpp
    source/math/SequencesFamily.cpp
    source/math/ChaosFamily.cpp
    source/math/BitwiseFamily.cpp
    source/pattern/MathEngine.cpp)

target_include_directories(quillmere_math PUBLIC "${CMAKE_CURRENT_SOURCE_DIR}/source")
# The same warnings and optimisation settings as the plug-in's own code, which
# used to compile these files: none of the framework's code comes with them.
target_link_libraries(quillmere_math PRIVATE
    juce::juce_recommended_warning_flags
    juce::juce_recommended_config_flags)
# A pattern may walk a loaded tuning's degrees, so the step mapping needs the
# tuning library (framework-free too).
target_link_libraries(quillmere_math PUBLIC quillmere_tuning)
