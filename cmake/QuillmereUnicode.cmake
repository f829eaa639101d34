# Preset names are compared in Unicode's composed form (NFC), so that a name
# typed with a combining accent and one read from a file with a precomposed
# letter are one preset. utf8proc (Debian's libutf8proc-dev) is the small
# library made for exactly that, and for telling UTF-8 from what is not.
# Its static archive is position-independent and is linked in, so the
# plug-ins need nothing new where they run.

find_path(QUILLMERE_UTF8PROC_INCLUDE_DIR utf8proc.h REQUIRED)
find_library(QUILLMERE_UTF8PROC_LIBRARY NAMES libutf8proc.a REQUIRED)

# Only the library is added: its header is in the system's include path, and
# a flag on every compile line would change them all (and miss ccache).
add_library(quillmere_utf8proc INTERFACE)
target_link_libraries(quillmere_utf8proc INTERFACE "${QUILLMERE_UTF8PROC_LIBRARY}")
