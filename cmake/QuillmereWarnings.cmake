# Warnings for Quillmere's own code. Every target that compiles sources of this
# repository (the plug-in's shared code, the command-line tool, the tests, the
# benchmarks, the fuzzers, the host programs) links quillmere_warnings through
# quillmere_use_warnings (), so a warning that would show in one of them shows
# in all, not only in the code the plug-in happens to compile.
#
# QUILLMERE_WARNINGS_AS_ERRORS turns those warnings into errors for this
# repository's sources only. JUCE's module sources are compiled into some of the
# same targets (they arrive through the modules' INTERFACE_SOURCES, so they are
# never in a target's own SOURCES list); they keep the warning flags but never
# fail the build, since a newer compiler finding something in the framework is
# not ours to fix.

option(QUILLMERE_WARNINGS_AS_ERRORS "Fail the build on any warning in Quillmere's own sources" OFF)

add_library(quillmere_warnings INTERFACE)
target_link_libraries(quillmere_warnings INTERFACE juce::juce_recommended_warning_flags)

# Links the warning flags into TARGET and, with QUILLMERE_WARNINGS_AS_ERRORS,
# marks the target's own sources for -Werror once every source has been added.
function(quillmere_use_warnings target)
    target_link_libraries(${target} PRIVATE quillmere_warnings)
    set_property(GLOBAL APPEND PROPERTY QUILLMERE_WARNING_TARGETS ${target})
endfunction()

# Runs at the end of the top-level directory, after the subdirectories have
# added their targets and every target_sources () call has been made.
function(quillmere_apply_warnings_as_errors)
    get_property(targets GLOBAL PROPERTY QUILLMERE_WARNING_TARGETS)
    foreach(target IN LISTS targets)
        get_target_property(sources ${target} SOURCES)
        get_target_property(target_dir ${target} SOURCE_DIR)
        set(own_sources)
        foreach(source IN LISTS sources)
            cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY "${target_dir}" NORMALIZE OUTPUT_VARIABLE path)
            cmake_path(IS_PREFIX PROJECT_SOURCE_DIR "${path}" NORMALIZE inside_project)
            cmake_path(IS_PREFIX PROJECT_BINARY_DIR "${path}" NORMALIZE generated)
            if(inside_project AND NOT generated AND path MATCHES "\\.cpp$")
                list(APPEND own_sources "${path}")
            endif()
        endforeach()
        # A source shared by two targets (the allocation counter) is listed once.
        foreach(source IN LISTS own_sources)
            get_source_file_property(options "${source}" TARGET_DIRECTORY ${target} COMPILE_OPTIONS)
            if(NOT "-Werror" IN_LIST options)
                set_property(SOURCE "${source}" TARGET_DIRECTORY ${target} APPEND PROPERTY COMPILE_OPTIONS -Werror)
            endif()
        endforeach()
    endforeach()
endfunction()

if(QUILLMERE_WARNINGS_AS_ERRORS)
    cmake_language(DEFER DIRECTORY "${CMAKE_SOURCE_DIR}" CALL quillmere_apply_warnings_as_errors)
    message(STATUS "Quillmere: warnings in Quillmere's own sources are errors")
endif()
