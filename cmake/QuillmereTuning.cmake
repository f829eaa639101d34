# Microtuning as a library of its own, free of the plug-in framework like the
# math library: reading Scala scales (.scl) and keyboard mappings (.kbm) and
# working out the frequency of every MIDI key from them. Its tests link it and
# GoogleTest alone, so a framework include here fails to build.

add_library(quillmere_tuning STATIC
    source/tuning/ScalaError.cpp
    source/tuning/ScalaLines.cpp
    source/tuning/ScalaNumbers.cpp
    source/tuning/ScalaScale.cpp
    source/tuning/KeyboardMapping.cpp
    source/tuning/TuningTable.cpp
    source/tuning/KeyboardTuning.cpp
    source/tuning/Tuning.cpp
    source/tuning/ScalaText.cpp
    source/tuning/ScalaFile.cpp)

target_include_directories(quillmere_tuning PUBLIC "${CMAKE_CURRENT_SOURCE_DIR}/source")
# Only the framework's flag sets (no code of it): the warnings every source of
# this repository is held to, errors with QUILLMERE_WARNINGS_AS_ERRORS, and
# the optimisation settings of the plug-in's own code.
quillmere_use_warnings(quillmere_tuning)
target_link_libraries(quillmere_tuning PRIVATE juce::juce_recommended_config_flags)
