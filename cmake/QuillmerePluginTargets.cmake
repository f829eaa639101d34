# Every plug-in this project defines (each juce_add_plugin () target), found
# rather than listed, so that the standalone's JACK support and the package
# take in a plug-in as soon as it is added. Include after QuillmerePlugin.

# Sets OUT to the plug-ins' shared-code targets, in the order they were added.
function(quillmere_plugin_targets out)
    get_property(targets DIRECTORY "${CMAKE_SOURCE_DIR}" PROPERTY BUILDSYSTEM_TARGETS)
    set(plugins)
    foreach(target IN LISTS targets)
        get_target_property(formats ${target} JUCE_ACTIVE_PLUGIN_TARGETS)
        if(formats)
            list(APPEND plugins ${target})
        endif()
    endforeach()
    set(${out} ${plugins} PARENT_SCOPE)
endfunction()

# Sets OUT to PLUGIN's format target of the given kind (VST3, LV2,
# Standalone), or to nothing when that format is not built.
function(quillmere_plugin_format_target plugin kind out)
    get_target_property(formats ${plugin} JUCE_ACTIVE_PLUGIN_TARGETS)
    if("${plugin}_${kind}" IN_LIST formats)
        set(${out} "${plugin}_${kind}" PARENT_SCOPE)
    else()
        set(${out} "" PARENT_SCOPE)
    endif()
endfunction()
