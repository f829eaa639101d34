# The voice lanes' vector code: Google Highway from Debian (libhwy-dev). Its
# run-time dispatch compiles VoiceLanes.cpp once per instruction set and picks
# the widest the processor has, so the build stays plain x86-64 (no -march)
# and the plug-in depends only on Debian's shared libhwy.

find_package(hwy 1.0 CONFIG REQUIRED)

target_sources(Quillmere PRIVATE source/sound/VoiceLanes.cpp)
target_link_libraries(Quillmere PRIVATE hwy::hwy)

# SSSE3 machines run the portable fallback; one compilation fewer of the
# kernel. SSE4, AVX2 and AVX-512 each get their own.
set_source_files_properties(source/sound/VoiceLanes.cpp PROPERTIES
    COMPILE_DEFINITIONS "HWY_DISABLED_TARGETS=HWY_SSSE3")
