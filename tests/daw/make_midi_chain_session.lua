-- Ardour acceptance of "Quillmere MIDI", executed by ardour7-lua (headless,
-- dummy audio backend):
--   arg[1] format      "LV2" or "VST3"
--   arg[2] plugin id   the LV2 URI, or the VST3 plug-in's name
--   arg[3] session dir (must not exist yet)
--   arg[4] output dir  where the report files go (the recording stays in the session)
--   arg[5] tempo       beats per minute
--   arg[6] plan file   parameters to set through the host (see check_midi_chain.py plan)
--
-- Builds a session with one MIDI track whose chain is the plug-in followed by
-- Ardour's own ACE Reasonable Synth, sets the planned parameters on the
-- plug-in, lays a held note into a MIDI region and records what the synth
-- plays into an audio track. Everything the checks need is written as plain
-- text files in the output dir; any failure here exits non-zero.

local format, plugin_id, session_dir, bpm, plan_file = arg[1], arg[2], arg[3], tonumber(arg[5]), arg[6]
out_dir = arg[4]
local session_name = "midi-chain"
local synth_uri = "https://community.ardour.org/node/7596"  -- ACE Reasonable Synth

dofile(debug.getinfo(1, "S").source:sub(2):match("(.*/)") .. "ardour_common.lua")
io.stdout:setvbuf("line")

local plugin_type = ({ LV2 = ARDOUR.PluginType.LV2, VST3 = ARDOUR.PluginType.VST3 })[format]
if not plugin_type then fail("unknown format " .. tostring(format)) end

local tempo_map, host_bpm = create_session_at_tempo(session_dir, session_name, bpm)

----------------------------------------------------------------------------
-- The track: the synth, then the plug-in inserted in front of it. The track
-- is made without an instrument and the synth added like any plug-in once
-- the track's ports are connected (see below).

local synth_info = ARDOUR.LuaAPI.new_plugin_info(synth_uri, ARDOUR.PluginType.LV2)
if synth_info:isnil() then fail("Ardour does not list ACE Reasonable Synth") end
local info = ARDOUR.LuaAPI.new_plugin_info(plugin_id, plugin_type)
if info:isnil() then fail("Ardour does not list the " .. format .. " plug-in " .. plugin_id) end

local midi = ARDOUR.DataType("midi")
local audio = ARDOUR.DataType("audio")
local track = Session:new_midi_track(ARDOUR.ChanCount(midi, 1), ARDOUR.ChanCount(audio, 2), true, ARDOUR.PluginInfo(), nil,
    nil, 1, "Chain " .. format, ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, false, false):front()

local function insert_first(id, kind, what)
    local processor = ARDOUR.LuaAPI.new_plugin(Session, id, kind, "")
    if processor:isnil() then fail("cannot create " .. what) end
    if track:add_processor_by_index(processor, 0, nil, true) ~= 0 then fail("cannot insert " .. what) end
    processor:activate()
    return processor
end

-- Ardour connects a new track's ports from its auto-connect thread; a
-- plug-in added meanwhile reconfigures the same outputs, and Ardour 7.3 then
-- registers the first audio output twice and aborts.
wait_ms(1000)
local synth = insert_first(synth_uri, ARDOUR.PluginType.LV2, "ACE Reasonable Synth")
local sequencer = insert_first(plugin_id, plugin_type, "the " .. format .. " plug-in")
if track:the_instrument() ~= synth then fail("Ardour does not take ACE Reasonable Synth for the track's instrument") end

-- The chain as Ardour runs it, with each plug-in's inputs and outputs.
local chain = {}
local i = 0
while true do
    local p = track:nth_plugin(i)
    if p:isnil() then break end
    local pi = p:to_insert()
    local ins, outs = pi:natural_input_streams(), pi:natural_output_streams()
    chain[#chain + 1] = tsv({ "plugin", i, p:name(), ins:n_midi(), ins:n_audio(), outs:n_midi(), outs:n_audio(),
        tostring(p:active()) })
    i = i + 1
end
write_file("chain.tsv", tsv({ "info", info.name, tostring(info:is_instrument()), info.n_inputs:n_audio(),
    info.n_outputs:n_audio(), info.n_inputs:n_midi(), info.n_outputs:n_midi() }) .. table.concat(chain))

----------------------------------------------------------------------------
-- The planned settings, through the host: VST3 control ports take 0..1
-- values; the LV2 build's parameters are patch properties whose automation
-- controls take the parameter's own units.

local input_port_by_label = {}
do
    local plugin = sequencer:to_insert():plugin(0)
    local control_index = 0
    for j = 0, plugin:parameter_count() - 1 do
        if plugin:parameter_is_control(j) and plugin:parameter_is_input(j) then
            input_port_by_label[plugin:parameter_label(j)] = control_index
            control_index = control_index + 1
        end
    end
end

local function property_control(id)
    local automatable = sequencer:to_automatable()
    for p in automatable:all_automatable_params():iter() do
        local control = automatable:automation_control(p, false)
        if control:name() == "property-" .. plugin_id .. ":" .. id then return control end
    end
    return nil
end

local set_lines = {}
for line in io.lines(plan_file) do
    local id, name, plain, normalised = line:match("^([^\t]+)\t([^\t]+)\t([^\t]+)\t([^\t]+)$")
    if id then
        if format == "LV2" then
            local control = property_control(id)
            if not control then fail("no host control for the property " .. id) end
            control:set_value(tonumber(plain), PBD.GroupControlDisposition.NoGroup)
        else
            local index = input_port_by_label[name]
            if not index then fail("no control port labelled " .. name) end
            if not ARDOUR.LuaAPI.set_processor_param(sequencer, index, tonumber(normalised)) then fail("cannot set " .. name) end
        end
        set_lines[#set_lines + 1] = tsv({ id, name, plain, normalised })
    end
end
write_file("host_set.tsv", table.concat(set_lines))

----------------------------------------------------------------------------
-- A MIDI region holding one held note (ardour_common.lua).
local held = record_held_note_region(track, tempo_map)

----------------------------------------------------------------------------
-- Record what the synth plays.

local capture = add_capture_track(track)

record_capture(capture, held.record_end)
write_file("timeline.tsv", held_note_timeline(held, host_bpm))

Session:save_state("", false, false, false, false, false)
close_session()
write_file("make_session.done", "")
