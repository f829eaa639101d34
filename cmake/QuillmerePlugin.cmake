# The instrument itself: one JUCE plug-in target whose shared code (the static
# library "Quillmere") is also linked by the command-line tool and the tests, so
# they run exactly the code a host loads.

include(QuillmereMath)

juce_add_plugin(Quillmere
    PRODUCT_NAME "Quillmere"
    COMPANY_NAME "Morvane Audio"
    COMPANY_WEBSITE "https://morvane.audio"
    BUNDLE_ID "audio.morvane.quillmere"
    PLUGIN_MANUFACTURER_CODE Mrvn
    PLUGIN_CODE Qlmr
    DESCRIPTION "Deterministic mathematical instrument"
    IS_SYNTH TRUE
    NEEDS_MIDI_INPUT TRUE
    NEEDS_MIDI_OUTPUT FALSE
    IS_MIDI_EFFECT FALSE
    EDITOR_WANTS_KEYBOARD_FOCUS FALSE
    VST3_CATEGORIES Instrument Synth
    LV2URI "https://morvane.audio/plugins/quillmere"
    FORMATS ${QUILLMERE_FORMATS}
    # Installing is the set-up script's job, never a side effect of a build.
    COPY_PLUGIN_AFTER_BUILD FALSE)

target_sources(Quillmere PRIVATE
    source/core/PluginProcessor.cpp
    source/core/ParameterLayout.cpp
    source/core/SavedState.cpp
    source/core/RuntimeParameters.cpp
    source/math/ProcessorMathEngine.cpp
    source/core/PrecomputedPattern.cpp
    source/sound/ProcessBlock.cpp
    source/sound/Sequencer.cpp
    source/sound/Voices.cpp
    source/sound/VoiceFilter.cpp
    source/sound/Effects.cpp
    source/editor/PluginEditor.cpp
    source/editor/FormulaBrowser.cpp
    source/editor/FormulaTexts.cpp
    source/editor/LookAndFeel.cpp
    source/editor/AboutOverlay.cpp
    source/displays/Knob.cpp
    source/displays/EquationDisplay.cpp
    source/displays/SineDisplay.cpp
    source/displays/OscilloscopeDisplay.cpp
    source/displays/EnvelopeDisplay.cpp
    source/displays/FilterDisplay.cpp
    source/displays/PatternView.cpp
    source/export/MidiExport.cpp)

target_include_directories(Quillmere PUBLIC "${CMAKE_CURRENT_SOURCE_DIR}/source")
include(QuillmereSimd)
quillmere_use_warnings(Quillmere)

# The JUCE modules are linked privately: their sources compile into this
# library once, and whoever links it gets their objects, not a second copy.
target_link_libraries(Quillmere
    PRIVATE
        juce::juce_audio_utils
        juce::juce_dsp
    PUBLIC
        quillmere_math
        quillmere_juce_options
        juce::juce_recommended_config_flags)

# Tools and tests compile against the plug-in's headers with the same JUCE
# configuration as the library they link; this interface target carries it.
add_library(quillmere_shared INTERFACE)
target_link_libraries(quillmere_shared INTERFACE Quillmere)
target_include_directories(quillmere_shared INTERFACE
    "$<TARGET_PROPERTY:Quillmere,INCLUDE_DIRECTORIES>")
target_compile_definitions(quillmere_shared INTERFACE
    "$<TARGET_PROPERTY:Quillmere,COMPILE_DEFINITIONS>")

# Debian's patched LV2 wrapper falls back to the bare product name as the
# plug-in URI before it reads JUCE's generated definition, which leaves lilv
# with a relative URI. Defining it on the wrapper's command line wins over both.
if(TARGET Quillmere_LV2)
    get_target_property(quillmere_lv2_uri Quillmere JUCE_LV2URI)
    target_compile_definitions(Quillmere_LV2 PRIVATE "JucePlugin_LV2URI=\"${quillmere_lv2_uri}\"")

    # JUCE 7.0.5 writes choice and integer scale points normalised while the
    # parameters' ranges are in their own units; hosts then show the wrong
    # items. Runs after JUCE's own post-build step that generates dsp.ttl.
    find_package(Python3 COMPONENTS Interpreter REQUIRED)
    add_custom_command(TARGET Quillmere_LV2 POST_BUILD
        COMMAND Python3::Interpreter "${CMAKE_CURRENT_SOURCE_DIR}/tools/build/fix_lv2_scale_points.py"
                "$<TARGET_FILE_DIR:Quillmere_LV2>/dsp.ttl"
        VERBATIM)
endif()

# The standalone is the one artefact users start by hand; give it a stable path.
if(TARGET Quillmere_Standalone)
    add_custom_command(TARGET Quillmere_Standalone POST_BUILD
        COMMAND ${CMAKE_COMMAND} -E make_directory "${QUILLMERE_BIN_DIR}"
        COMMAND ${CMAKE_COMMAND} -E copy "$<TARGET_FILE:Quillmere_Standalone>" "${QUILLMERE_BIN_DIR}/Quillmere"
        VERBATIM)
endif()
