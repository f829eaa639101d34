# The voice lanes' vector code: Google Highway from Debian (libhwy-dev), used
# from its headers alone. VoiceLanes.cpp is compiled once per instruction set
# (Highway's foreach_target) and picks the widest the processor has at run
# time, so the build stays plain x86-64 (no -march) and nothing new is needed
# where the plug-in runs: Highway's own run-time dispatch, which would need the
# shared libhwy, is not used (see VoiceLanes.cpp).

find_package(hwy 1.0 CONFIG REQUIRED)  # the headers come with the package

list(APPEND QUILLMERE_PLUGIN_SOURCES source/sound/VoiceLanes.cpp)

# SSSE3 machines run the portable fallback; one compilation fewer of the
# kernel. SSE4, AVX2 and AVX-512 each get their own. Highway's debug checks
# (on in sanitizer builds) report through a function of the shared library,
# so they stay off here.
set_source_files_properties(source/sound/VoiceLanes.cpp PROPERTIES
    COMPILE_DEFINITIONS "HWY_DISABLED_TARGETS=HWY_SSSE3;HWY_IS_DEBUG_BUILD=0")
