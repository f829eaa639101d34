# JUCE comes from Debian's juce-modules-source package (JUCE 7.0.5), which
# installs the CMake package, juceaide and the LV2 helper.

find_package(JUCE 7.0.5 CONFIG REQUIRED)

# Settings every JUCE-based target here shares.
add_library(quillmere_juce_options INTERFACE)
target_compile_definitions(quillmere_juce_options INTERFACE
    # Debian strips the bundled FLAC and Ogg sources from juce_audio_formats and
    # nothing here decodes those formats.
    JUCE_USE_FLAC=0
    JUCE_USE_OGGVORBIS=0
    # No web view and no network: the instrument never goes online.
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_REPORT_APP_USAGE=0
    JUCE_VST3_CAN_REPLACE_VST2=0)

# Debian's modules are patched to use the system's zlib, libpng and libjpeg in
# place of the copies JUCE normally embeds, but they do not link them.
find_package(PkgConfig REQUIRED)
pkg_check_modules(QUILLMERE_IMAGE_LIBS REQUIRED IMPORTED_TARGET libpng libjpeg zlib)
target_link_libraries(quillmere_juce_options INTERFACE PkgConfig::QUILLMERE_IMAGE_LIBS)
