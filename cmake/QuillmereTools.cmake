# quillmere-cli: links the plug-in's shared code, so every subcommand runs the
# code a host loads.

add_executable(quillmere-cli
    tools/cli/Main.cpp
    tools/cli/Arguments.cpp
    tools/cli/ParameterText.cpp
    tools/cli/ProcessorSetup.cpp
    tools/cli/ParamsCommand.cpp
    tools/cli/StateCommand.cpp
    tools/cli/PatternCommand.cpp
    tools/cli/RenderInput.cpp
    tools/cli/RenderCommand.cpp
    tools/cli/SnapshotCommand.cpp
    tools/cli/ExportMidiCommand.cpp)

target_link_libraries(quillmere-cli PRIVATE quillmere_shared)
set_target_properties(quillmere-cli PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${QUILLMERE_BIN_DIR}")
