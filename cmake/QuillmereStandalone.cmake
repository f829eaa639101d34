# The standalone programs: JUCE's standalone window with JACK (audio and MIDI
# on one client, see source/standalone) next to ALSA. libjack is opened at run
# time, never linked, so the program still starts where JACK is not
# installed; only JACK's headers are needed to build it.

include(QuillmerePluginTargets)

find_path(QUILLMERE_JACK_INCLUDE_DIR jack/jack.h jack/midiport.h
    DOC "JACK's headers (Debian: libjack-jackd2-dev)")

quillmere_plugin_targets(quillmere_plugins)

foreach(plugin IN LISTS quillmere_plugins)
    quillmere_plugin_format_target(${plugin} Standalone standalone)
    if(NOT standalone)
        continue()
    endif()

    if(NOT QUILLMERE_JACK_INCLUDE_DIR)
        message(FATAL_ERROR "Quillmere: the standalone needs JACK's headers (Debian package libjack-jackd2-dev)")
    endif()

    target_sources(${standalone} PRIVATE
        "${PROJECT_SOURCE_DIR}/source/standalone/StandaloneApp.cpp"
        "${PROJECT_SOURCE_DIR}/source/standalone/JackLibrary.cpp"
        "${PROJECT_SOURCE_DIR}/source/standalone/JackAudioDevice.cpp"
        "${PROJECT_SOURCE_DIR}/source/standalone/JackAudioDeviceType.cpp"
        "${PROJECT_SOURCE_DIR}/source/standalone/JackTransportReading.cpp"
        "${PROJECT_SOURCE_DIR}/source/standalone/StandaloneClock.cpp"
        "${PROJECT_SOURCE_DIR}/source/standalone/StandaloneWindow.cpp"
        "${PROJECT_SOURCE_DIR}/source/standalone/TempoField.cpp")
    target_include_directories(${standalone} PRIVATE "${QUILLMERE_JACK_INCLUDE_DIR}")
    # The program replaces JUCE's standalone application class with its own.
    target_compile_definitions(${standalone} PRIVATE JUCE_USE_CUSTOM_PLUGIN_STANDALONE_APP=1)
    target_link_libraries(${standalone} PRIVATE ${CMAKE_DL_LIBS})
    quillmere_use_warnings(${standalone})
endforeach()
