# quillmere-cli: links the plug-in's shared code, so every subcommand runs the
# code a host loads.
#
# Everything but main () is a static library: the tests start the tool as a
# child process but also call its MIDI reader directly, as the fuzzers do, and
# all three link these objects instead of compiling the sources again.

add_library(quillmere_cli_core STATIC
    tools/cli/Arguments.cpp
    tools/cli/ParameterText.cpp
    tools/cli/ProcessorSetup.cpp
    tools/cli/ParamsCommand.cpp
    tools/cli/StateCommand.cpp
    tools/cli/PatternCommand.cpp
    tools/cli/RenderInput.cpp
    tools/cli/NoteRecording.cpp
    tools/cli/RenderCommand.cpp
    tools/cli/SnapshotCommand.cpp
    tools/cli/ExportMidiCommand.cpp
    tools/cli/PresetsCommand.cpp
    tools/cli/TuningCommand.cpp)

target_link_libraries(quillmere_cli_core PUBLIC quillmere_shared quillmere_tuning)
quillmere_use_warnings(quillmere_cli_core)

add_executable(quillmere-cli tools/cli/Main.cpp)

target_link_libraries(quillmere-cli PRIVATE quillmere_cli_core)
quillmere_use_warnings(quillmere-cli)
set_target_properties(quillmere-cli PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${QUILLMERE_BIN_DIR}")
