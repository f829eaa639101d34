# Sanitizer builds: QUILLMERE_SANITIZE="address;undefined" or "thread" compiles
# and links every target of the build with those sanitizers (scripts/sanitizers.sh
# uses a build directory of its own for each). Included before any target exists,
# so that the JUCE modules compiled into the shared library are instrumented too.

set(QUILLMERE_SANITIZE "" CACHE STRING
    "Sanitizers for every target: empty, \"address;undefined\" or \"thread\"")
set_property(CACHE QUILLMERE_SANITIZE PROPERTY STRINGS "" "address;undefined" "thread")

if(QUILLMERE_SANITIZE)
    set(quillmere_sanitizers ${QUILLMERE_SANITIZE})
    list(SORT quillmere_sanitizers)

    if(quillmere_sanitizers STREQUAL "address;undefined")
        # Undefined behaviour must stop the program like a memory error does,
        # otherwise a test that trips it still passes.
        set(quillmere_sanitizer_flags -fsanitize=address,undefined -fno-sanitize-recover=undefined)
    elseif(quillmere_sanitizers STREQUAL "thread")
        set(quillmere_sanitizer_flags -fsanitize=thread)
    else()
        message(FATAL_ERROR "QUILLMERE_SANITIZE must be \"address;undefined\" or \"thread\", not \"${QUILLMERE_SANITIZE}\"")
    endif()

    # Frame pointers keep the reports' stacks complete at -O2.
    add_compile_options(${quillmere_sanitizer_flags} -fno-omit-frame-pointer)
    add_link_options(${quillmere_sanitizer_flags})

    # Code that swaps in its own allocator (the allocation-counting test) must
    # step aside: the sanitizers replace malloc and free themselves.
    add_compile_definitions(QUILLMERE_SANITIZED=1)

    # JUCE's own sources (compiled into the shared library from Debian's
    # modules) may only report undefined behaviour, not stop on it: a bug in the
    # framework must not hide the rest of the run, and scripts/sanitizers.sh
    # still fails on any report it does not list as a known JUCE issue. Deferred
    # to the end of the top-level directory, when find_package(JUCE) has run.
    if("undefined" IN_LIST quillmere_sanitizers)
        function(quillmere_recover_in_juce_sources)
            file(GLOB juce_module_sources "${JUCE_MODULES_DIR}/*/*.cpp")
            set_source_files_properties(${juce_module_sources} PROPERTIES COMPILE_OPTIONS -fsanitize-recover=undefined)
        endfunction()
        cmake_language(DEFER CALL quillmere_recover_in_juce_sources)
    endif()

    message(STATUS "Quillmere: every target built with ${quillmere_sanitizer_flags}")
endif()
