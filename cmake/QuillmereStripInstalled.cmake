# Install script: strips the installed programs and plug-in objects when the
# install is asked to strip (CMAKE_INSTALL_DO_STRIP), the way Debian's
# dh_strip does: debugging symbols, the .comment and .note sections go.
# QUILLMERE_STRIP is set by the install rule that runs this script.

if(NOT CMAKE_INSTALL_DO_STRIP OR NOT QUILLMERE_STRIP)
    return()
endif()

# Only what this install has put in place, never anything else in the
# same folders.
foreach(file IN LISTS CMAKE_INSTALL_MANIFEST_FILES)
    if(DEFINED ENV{DESTDIR} AND NOT file MATCHES "^$ENV{DESTDIR}")
        set(file "$ENV{DESTDIR}${file}")
    endif()
    if(IS_DIRECTORY "${file}" OR NOT EXISTS "${file}")
        continue()
    endif()
    file(READ "${file}" magic LIMIT 4 HEX)
    if(NOT magic STREQUAL "7f454c46")
        continue()
    endif()
    if(file MATCHES "\\.so$")
        set(options --strip-unneeded)
    else()
        set(options --strip-all)
    endif()
    execute_process(COMMAND "${QUILLMERE_STRIP}" ${options} --remove-section=.comment --remove-section=.note "${file}"
        RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "strip failed on ${file}")
    endif()
endforeach()
