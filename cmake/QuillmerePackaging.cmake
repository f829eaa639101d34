# Installing as a Linux audio application, and the Debian package made from
# that (scripts/package.sh runs CPack): every plug-in the project defines goes
# to /usr/lib/vst3 and /usr/lib/lv2, each standalone to /usr/bin with a menu
# entry, the icon and a manual page, quillmere-cli with its manual page.
# Included last, so that it finds every plug-in target.

include(QuillmerePluginTargets)

set(QUILLMERE_PACKAGE_MAINTAINER "Morvane Audio <packages@morvane.audio>" CACHE STRING
    "Maintainer named in the Debian package and its changelog")

set(packaging_source "${PROJECT_SOURCE_DIR}/packaging")
set(packaging_build "${CMAKE_BINARY_DIR}/packaging")
set(QUILLMERE_ICON_SIZES 16 22 24 32 48 64 128 256 512)

find_program(QUILLMERE_RSVG_CONVERT rsvg-convert DOC "Renders the icon (Debian package librsvg2-bin)")
find_program(QUILLMERE_GZIP gzip)

# The changelog's date is the date of the commit being packaged, so that the
# same commit always gives the same package.
execute_process(COMMAND git log -1 --format=%cD
    WORKING_DIRECTORY "${PROJECT_SOURCE_DIR}"
    OUTPUT_VARIABLE QUILLMERE_CHANGELOG_DATE OUTPUT_STRIP_TRAILING_WHITESPACE
    RESULTS_VARIABLE git_result ERROR_QUIET)
if(NOT QUILLMERE_CHANGELOG_DATE)
    string(TIMESTAMP QUILLMERE_CHANGELOG_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
endif()

set(packaging_outputs)

# Debian ships manual pages and changelogs compressed, without a time stamp in
# the gzip header (-n), so that rebuilding gives the same bytes.
function(quillmere_gzip source destination)
    add_custom_command(OUTPUT "${destination}"
        COMMAND "${QUILLMERE_GZIP}" -9n -c "${source}" > "${destination}"
        DEPENDS "${source}"
        VERBATIM)
    set(packaging_outputs ${packaging_outputs} "${destination}" PARENT_SCOPE)
endfunction()

quillmere_plugin_targets(quillmere_packaged_plugins)

foreach(plugin IN LISTS quillmere_packaged_plugins)
    foreach(kind VST3 LV2)
        quillmere_plugin_format_target(${plugin} ${kind} format_target)
        if(format_target)
            string(TOLOWER "${kind}" folder)
            # Plug-in bundles hold no executables: their shared objects are
            # loaded by hosts, so they are installed like libraries.
            install(DIRECTORY "$<GENEX_EVAL:$<TARGET_PROPERTY:${format_target},JUCE_PLUGIN_ARTEFACT_FILE>>"
                DESTINATION "lib/${folder}"
                FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
                DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                      WORLD_READ WORLD_EXECUTE)
        endif()
    endforeach()

    quillmere_plugin_format_target(${plugin} Standalone standalone)
    if(NOT standalone)
        continue()
    endif()

    # "Quillmere MIDI" becomes the command quillmere-midi.
    get_target_property(STANDALONE_NAME ${plugin} JUCE_PRODUCT_NAME)
    get_target_property(STANDALONE_DESCRIPTION ${plugin} JUCE_DESCRIPTION)
    # A manual page's NAME line and a menu comment continue a sentence.
    string(SUBSTRING "${STANDALONE_DESCRIPTION}" 0 1 first)
    string(SUBSTRING "${STANDALONE_DESCRIPTION}" 1 -1 rest)
    string(TOLOWER "${first}" first)
    set(STANDALONE_DESCRIPTION "${first}${rest}")
    string(TOLOWER "${STANDALONE_NAME}" STANDALONE_EXECUTABLE)
    string(REPLACE " " "-" STANDALONE_EXECUTABLE "${STANDALONE_EXECUTABLE}")
    string(TOUPPER "${STANDALONE_EXECUTABLE}" STANDALONE_MAN_TITLE)

    install(PROGRAMS "$<TARGET_FILE:${standalone}>" DESTINATION bin RENAME "${STANDALONE_EXECUTABLE}")

    configure_file("${packaging_source}/standalone.desktop.in"
        "${packaging_build}/applications/${STANDALONE_EXECUTABLE}.desktop" @ONLY)
    install(FILES "${packaging_build}/applications/${STANDALONE_EXECUTABLE}.desktop" DESTINATION share/applications)

    configure_file("${packaging_source}/man/standalone.1.in" "${packaging_build}/man/${STANDALONE_EXECUTABLE}.1" @ONLY)
    quillmere_gzip("${packaging_build}/man/${STANDALONE_EXECUTABLE}.1" "${packaging_build}/man/${STANDALONE_EXECUTABLE}.1.gz")
    install(FILES "${packaging_build}/man/${STANDALONE_EXECUTABLE}.1.gz" DESTINATION share/man/man1)
endforeach()

install(TARGETS quillmere-cli RUNTIME DESTINATION bin)
configure_file("${packaging_source}/man/quillmere-cli.1.in" "${packaging_build}/man/quillmere-cli.1" @ONLY)
quillmere_gzip("${packaging_build}/man/quillmere-cli.1" "${packaging_build}/man/quillmere-cli.1.gz")
install(FILES "${packaging_build}/man/quillmere-cli.1.gz" DESTINATION share/man/man1)

# The icon: the drawing itself, and pictures at the sizes desktops ask for.
install(FILES "${packaging_source}/quillmere.svg" DESTINATION share/icons/hicolor/scalable/apps)
if(QUILLMERE_RSVG_CONVERT)
    foreach(size IN LISTS QUILLMERE_ICON_SIZES)
        set(png "${packaging_build}/icons/${size}x${size}/quillmere.png")
        add_custom_command(OUTPUT "${png}"
            COMMAND ${CMAKE_COMMAND} -E make_directory "${packaging_build}/icons/${size}x${size}"
            COMMAND "${QUILLMERE_RSVG_CONVERT}" --width ${size} --height ${size} --format png
                    --output "${png}" "${packaging_source}/quillmere.svg"
            DEPENDS "${packaging_source}/quillmere.svg"
            VERBATIM)
        list(APPEND packaging_outputs "${png}")
        install(FILES "${png}" DESTINATION "share/icons/hicolor/${size}x${size}/apps")
    endforeach()
else()
    message(STATUS "Quillmere: rsvg-convert (librsvg2-bin) not found; the icon is installed as SVG only")
endif()

set(doc_dir "share/doc/quillmere")
configure_file("${packaging_source}/changelog.in" "${packaging_build}/changelog" @ONLY)
quillmere_gzip("${packaging_build}/changelog" "${packaging_build}/changelog.gz")
install(FILES "${packaging_source}/copyright" "${packaging_build}/changelog.gz" DESTINATION "${doc_dir}")

add_custom_target(quillmere_packaging_files ALL DEPENDS ${packaging_outputs})

# Strips what was installed when asked to (cmake --install --strip, and
# CPack): the plug-ins' shared objects and the programs, as Debian's own
# packaging tools do. Runs after every install rule above.
install(CODE "set(QUILLMERE_STRIP \"${CMAKE_STRIP}\")")
install(SCRIPT "${PROJECT_SOURCE_DIR}/cmake/QuillmereStripInstalled.cmake")

# The Debian package.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quillmere)
set(CPACK_PACKAGE_VENDOR "Morvane Audio")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES TRUE)
set(CPACK_PACKAGE_DIRECTORY "${CMAKE_BINARY_DIR}/package")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${QUILLMERE_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://morvane.audio")
# Library dependencies as dpkg-shlibdeps works them out from the binaries.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# JUCE opens the X11 libraries with dlopen, so dpkg-shlibdeps cannot see
# them: the editors (and quillmere-cli snapshot) need Xlib and XExt, and use
# the cursor, screen and render extensions where they are installed.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libx11-6, libxext6")
# The standalone opens libjack when it starts, so no binary names it: JACK is
# recommended rather than required, and ALSA serves where it is missing.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libxcursor1, libxinerama1, libxrandr2, libxrender1, libjack-jackd2-0 | libjack-0.125")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "jackd2 | pipewire-jack, qjackctl | carla")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "deterministic mathematical instrument (VST3, LV2, standalone)")
# CPack puts the summary on the Description line itself; this is the rest.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Quillmere is a synthesizer in which held MIDI keys start a step sequencer
running at the host's tempo. Every step's value comes from one of 94
formulas in five families (waves, geometry, sequences, chaos and bitwise)
and is mapped to a pitch in a scale, a gate and a velocity, then played by
24 voices of two sine oscillators with envelopes, a filter, delay and
reverb. The same settings and keys always give the same pattern.
.
This package contains the VST3 and LV2 plug-ins, the standalone program
(JACK and ALSA) and quillmere-cli, which runs the instrument's engine on the
command line. The Quillmere MIDI plug-ins (VST3 and LV2) run the same
sequencer and send its notes as MIDI to any other instrument.")
include(CPack)
