# The plug-ins. The instrument's shared code (the static library "Quillmere")
# is also linked by the command-line tool and the tests, so they run exactly
# the code a host loads.

include(QuillmereMath)
include(QuillmereTuning)

# Both plug-ins are built from the same sources: the instrument, and
# "Quillmere MIDI", a MIDI effect that sends the sequencer's notes to another
# instrument (the processor's Variant; core/PluginEntry.cpp picks it from the
# wrapper's JucePlugin_IsMidiEffect). Each has its own shared-code target, so
# each wrapper gets its own plug-in identity; ccache's preprocessor mode finds
# the second compile of every file that does not read those definitions.
set(QUILLMERE_PLUGIN_SOURCES
    source/parameters/ParameterLayout.cpp
    source/parameters/SavedState.cpp
    source/sound/NoteOutput.cpp
    source/sound/VoiceBank.cpp
    source/sound/StereoDelay.cpp
    source/sound/OutputStage.cpp
    source/engine/KeyState.cpp
    source/engine/StepSequencer.cpp
    source/engine/SongGrid.cpp
    source/engine/TransportFollower.cpp
    source/engine/MidiRouter.cpp
    source/engine/PatternPublisher.cpp
    source/engine/VoicePublisher.cpp
    source/engine/SynthEngine.cpp
    source/core/PluginEntry.cpp
    source/core/PluginProcessor.cpp
    source/core/RuntimeParameterReader.cpp
    source/core/ProcessorState.cpp
    source/core/ProcessorPrograms.cpp
    source/core/ProjectTuning.cpp
    source/editor/PluginEditor.cpp
    source/editor/EditorHeader.cpp
    source/editor/PresetBar.cpp
    source/editor/TabStrip.cpp
    source/editor/LayeredBackground.cpp
    source/appearance/FormulaTexts.cpp
    source/editor/LookAndFeel.cpp
    source/editor/AboutOverlay.cpp
    source/editor/pages/ControlSet.cpp
    source/editor/pages/PagePanels.cpp
    source/editor/pages/EditorPage.cpp
    source/editor/pages/EngineGroup.cpp
    source/editor/pages/FormulaInformation.cpp
    source/editor/pages/CorePage.cpp
    source/editor/pages/FamilyPage.cpp
    source/editor/pages/OscilloscopePage.cpp
    source/editor/pages/SynthFxPage.cpp
    source/editor/pages/EnvelopePage.cpp
    source/editor/pages/FilterPage.cpp
    source/displays/Knob.cpp
    source/displays/EquationDisplay.cpp
    source/displays/SineDisplay.cpp
    source/displays/OscilloscopeDisplay.cpp
    source/displays/EnvelopeDisplay.cpp
    source/displays/FilterDisplay.cpp
    source/displays/PatternView.cpp
    source/export/MidiExport.cpp
    source/presets/Preset.cpp
    source/presets/PresetFormat.cpp
    source/presets/PresetName.cpp
    source/presets/FactoryPresets.cpp
    source/presets/UserPresetStore.cpp
    source/presets/PresetLibrary.cpp
    source/presets/PresetApplication.cpp
    source/presets/Vst3PresetFile.cpp)

# The factory presets travel inside the binary, so a plug-in copied on its own
# still has them. JUCE regenerates the data only when its list of files
# changes; listing the files as configure dependencies makes an edited preset
# rewrite that list and so reach the next build.
file(GLOB quillmere_factory_presets CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/presets/factory/*.preset")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${quillmere_factory_presets})
juce_add_binary_data(QuillmereFactoryPresetData
    HEADER_NAME QuillmereFactoryPresets.h
    NAMESPACE QuillmereFactoryPresets
    SOURCES ${quillmere_factory_presets})

include(QuillmereSimd)
include(QuillmereUnicode)

# The sources, JUCE modules and settings every plug-in's shared code takes.
function(quillmere_add_plugin_code plugin)
    target_sources(${plugin} PRIVATE ${QUILLMERE_PLUGIN_SOURCES})
    target_include_directories(${plugin} PUBLIC "${PROJECT_SOURCE_DIR}/source")
    quillmere_use_warnings(${plugin})

    # The JUCE modules are linked privately: their sources compile into this
    # library once, and whoever links it gets their objects, not a second copy.
    target_link_libraries(${plugin}
        PRIVATE
            juce::juce_audio_utils
            juce::juce_dsp
            QuillmereFactoryPresetData
            quillmere_utf8proc
        PUBLIC
            quillmere_math
            quillmere_tuning
            quillmere_juce_options
            juce::juce_recommended_config_flags)
endfunction()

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

quillmere_add_plugin_code(Quillmere)

# The MIDI plug-in exists as VST3 and LV2: a standalone program has no
# instrument to play its notes.
set(quillmere_midi_formats ${QUILLMERE_FORMATS})
list(FILTER quillmere_midi_formats INCLUDE REGEX "^(VST3|LV2)$")

if(quillmere_midi_formats)
    juce_add_plugin(QuillmereMidi
        PRODUCT_NAME "Quillmere MIDI"
        COMPANY_NAME "Morvane Audio"
        COMPANY_WEBSITE "https://morvane.audio"
        BUNDLE_ID "audio.morvane.quillmere-midi"
        PLUGIN_MANUFACTURER_CODE Mrvn
        PLUGIN_CODE Qlmd
        DESCRIPTION "Deterministic mathematical sequencer sending MIDI"
        IS_SYNTH FALSE
        NEEDS_MIDI_INPUT TRUE
        NEEDS_MIDI_OUTPUT TRUE
        IS_MIDI_EFFECT TRUE
        EDITOR_WANTS_KEYBOARD_FOCUS FALSE
        VST3_CATEGORIES Fx Generator
        LV2URI "https://morvane.audio/plugins/quillmere-midi"
        FORMATS ${quillmere_midi_formats}
        COPY_PLUGIN_AFTER_BUILD FALSE)

    quillmere_add_plugin_code(QuillmereMidi)
endif()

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
#
# JUCE 7.0.5 writes choice and integer scale points normalised while the
# parameters' ranges are in their own units; hosts then show the wrong
# items. The fix runs after JUCE's own post-build step that generates dsp.ttl.
foreach(plugin Quillmere QuillmereMidi)
    if(NOT TARGET ${plugin}_LV2)
        continue()
    endif()

    get_target_property(lv2_uri ${plugin} JUCE_LV2URI)
    target_compile_definitions(${plugin}_LV2 PRIVATE "JucePlugin_LV2URI=\"${lv2_uri}\"")

    find_package(Python3 COMPONENTS Interpreter REQUIRED)
    add_custom_command(TARGET ${plugin}_LV2 POST_BUILD
        COMMAND Python3::Interpreter "${CMAKE_CURRENT_SOURCE_DIR}/tools/build/fix_lv2_scale_points.py"
                "$<TARGET_FILE_DIR:${plugin}_LV2>/dsp.ttl"
        VERBATIM)
endforeach()

if(TARGET Quillmere_LV2)
    get_target_property(quillmere_lv2_uri Quillmere JUCE_LV2URI)
endif()
if(TARGET QuillmereMidi_LV2)
    get_target_property(quillmere_midi_lv2_uri QuillmereMidi JUCE_LV2URI)
endif()

# The standalone is the one artefact users start by hand; give it a stable path.
if(TARGET Quillmere_Standalone)
    add_custom_command(TARGET Quillmere_Standalone POST_BUILD
        COMMAND ${CMAKE_COMMAND} -E make_directory "${QUILLMERE_BIN_DIR}"
        COMMAND ${CMAKE_COMMAND} -E copy "$<TARGET_FILE:Quillmere_Standalone>" "${QUILLMERE_BIN_DIR}/Quillmere"
        VERBATIM)
endif()
