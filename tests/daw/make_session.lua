-- First half of the Ardour acceptance run, executed by ardour7-lua (Ardour's
-- headless Lua session tool, dummy audio backend):
--   arg[1] format      "LV2" or "VST3"
--   arg[2] plugin id   the LV2 URI, or the VST3 plug-in's name
--   arg[3] session dir (must not exist yet)
--   arg[4] output dir  where the report files go (the recording stays in the session)
--   arg[5] tempo       beats per minute
--   arg[6] plan file   parameters to set through the host (see check_ardour_run.py plan)
--
-- Builds a session with one MIDI track whose instrument is the plug-in, lays a
-- held note into a MIDI region, records what the instrument plays into an
-- audio track, then sets a few parameters through the host and saves.
-- Everything the checks need is written as plain text files in the output
-- dir; any failure here exits non-zero.

local format, plugin_id, session_dir, bpm, plan_file = arg[1], arg[2], arg[3], tonumber(arg[5]), arg[6]
out_dir = arg[4]
local session_name = "acceptance"

-- The shared helpers live beside this script.
dofile(debug.getinfo(1, "S").source:sub(2):match("(.*/)") .. "ardour_common.lua")

local plugin_type = ({ LV2 = ARDOUR.PluginType.LV2, VST3 = ARDOUR.PluginType.VST3 })[format]
if not plugin_type then fail("unknown format " .. tostring(format)) end

if not create_session(session_dir, session_name, 48000) then fail("create_session") end
print("backend: " .. AudioEngine:current_backend_name() .. " at " .. Session:nominal_sample_rate() .. " Hz")

-- The tempo is set rather than assumed from Ardour's new-session default, so
-- the step length the checks expect follows from the command line.
do
    local tm = Temporal.TempoMap.fetch_writable()
    tm:set_tempo(Temporal.Tempo(bpm, bpm, 4), Temporal.timepos_t(0))
    Temporal.TempoMap.update(tm)
end
local tempo_map = Temporal.TempoMap.read()
local host_bpm = tempo_map:quarters_per_minute_at(Temporal.timepos_t(0))
if math.abs(host_bpm - bpm) > 1e-6 then fail("tempo is " .. host_bpm .. ", wanted " .. bpm) end

----------------------------------------------------------------------------
-- The instrument track

local info = ARDOUR.LuaAPI.new_plugin_info(plugin_id, plugin_type)
if info:isnil() then fail("Ardour does not list the " .. format .. " plug-in " .. plugin_id) end
write_file("plugin_info.tsv", tsv({ format, info.name, info.unique_id, info.category, info.path, tostring(info:is_instrument()) }))

local midi = ARDOUR.DataType("midi")
local audio = ARDOUR.DataType("audio")
local tracks = Session:new_midi_track(ARDOUR.ChanCount(midi, 1), ARDOUR.ChanCount(audio, 2), true, info, nil, nil, 1,
    "Quillmere " .. format, ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, false, false)
if tracks:size() ~= 1 then fail("new_midi_track made no track") end
local track = tracks:front()
local instrument = track:the_instrument()
if instrument:isnil() then fail("the track has no instrument") end
local insert = instrument:to_insert()
local plugin = insert:plugin(0)
print("instrument: " .. plugin:name() .. " (" .. plugin:unique_id() .. ")")

----------------------------------------------------------------------------
-- The parameter list as the host sees it, written before anything is touched.
-- Control ports (what set_processor_param addresses) and every automatable
-- control (LV2 patch properties show up only there) are listed separately.

local input_port_by_label = {}
do
    local ports = {}
    local control_index = 0
    for j = 0, plugin:parameter_count() - 1 do
        if plugin:parameter_is_control(j) then
            local _, ref = plugin:get_parameter_descriptor(j, ARDOUR.ParameterDescriptor())
            local d = ref[2]
            local direction = plugin:parameter_is_input(j) and "in" or "out"
            local value = ""
            if plugin:parameter_is_input(j) then
                value = ARDOUR.LuaAPI.get_processor_param(instrument, control_index, true)
                input_port_by_label[plugin:parameter_label(j)] = control_index
                control_index = control_index + 1
            end
            ports[#ports + 1] = tsv({ "port", j, direction, plugin:parameter_label(j), d.lower, d.upper, d.normal,
                tostring(d.toggled), value })
        end
    end
    for _, line in ipairs(control_lines(instrument)) do ports[#ports + 1] = line end
    write_file("host_parameters.tsv", table.concat(ports))
end

----------------------------------------------------------------------------
-- A MIDI region holding one held note (ardour_common.lua).
local held = record_held_note_region(track, tempo_map)
local region, model, note_number, note_velocity = held.region, held.model, held.note_number, held.note_velocity
local note_on_sample, note_off_sample, rate, play_end = held.note_on_sample, held.note_off_sample, held.rate, held.play_end

local notes = {}
for n in ARDOUR.LuaAPI.note_list(model):iter() do notes[#notes + 1] = n end
if #notes ~= 1 then fail("the region holds " .. #notes .. " notes, wanted 1") end
print(string.format("region at %d, length %d samples; note %d on %s for %s", region:position():samples(),
    region:length():samples(), notes[1]:note(), notes[1]:time():str(), notes[1]:length():str()))

----------------------------------------------------------------------------
-- Record what the instrument plays. An audio track takes the instrument
-- track's outputs and records while the transport plays the region from the
-- start to four seconds past the note's end. (Session:simple_export() also
-- works headless, but in Ardour 7.3's Lua tool it corrupts the heap in about
-- four of ten runs, with Ardour's own instruments too; recording does not.)

local capture = add_capture_track(track)

Session:maybe_enable_record(false)
local capture_started = ARDOUR.LuaAPI.monotonic_time()
Session:request_roll(ARDOUR.TransportRequestSource.TRS_UI)
local record_end = play_end + rate // 4
local waited = 0
while Session:transport_sample() < record_end do
    wait_ms(50)
    waited = waited + 50
    if waited > 60000 then fail("the transport stalled at sample " .. Session:transport_sample()) end
end
stop_and_wait_for_region(capture:to_track(), "audio")
Session:disable_record(false, false)
capture:rec_enable_control():set_value(0, PBD.GroupControlDisposition.NoGroup)
print(string.format("recorded for %.2f s of wall time", (ARDOUR.LuaAPI.monotonic_time() - capture_started) / 1e6))

local captured = {}
for r in capture:to_track():playlist():region_list():iter() do
    local ar = r:to_audioregion()
    if ar:isnil() then fail("the capture made a region that is not audio") end
    captured[#captured + 1] = tsv({ "region", r:position():samples(), r:start():samples(), r:length():samples() })
    for i = 0, 1 do
        captured[#captured + 1] = tsv({ "channel", i, r:source(i):to_filesource():path() })
    end
end
if #captured ~= 3 then fail("wanted one captured stereo region, got " .. #captured .. " lines") end
write_file("capture.tsv", table.concat(captured))

write_file("timeline.tsv", tsv({ "rate", rate }) .. tsv({ "bpm", host_bpm }) .. tsv({ "note", note_number })
    .. tsv({ "note_on_sample", note_on_sample }) .. tsv({ "note_off_sample", note_off_sample })
    .. tsv({ "play_end_sample", play_end }))

----------------------------------------------------------------------------
-- Set the planned parameters through the host. The VST3 build's parameters
-- are control ports, set with set_processor_param() in the normalised 0..1
-- values Ardour hands VST3 plug-ins. The LV2 build's are patch properties,
-- which set_processor_param() cannot reach; their automation controls take
-- the parameter's own units.

local function property_control(id)
    local automatable = instrument:to_automatable()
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
        local value, readback
        if format == "LV2" then
            local control = property_control(id)
            if not control then fail("no host control for the property " .. id) end
            value = tonumber(plain)
            control:set_value(value, PBD.GroupControlDisposition.NoGroup)
            readback = control:get_value()
        else
            local index = input_port_by_label[name]
            if not index then fail("no control port labelled " .. name) end
            value = tonumber(normalised)
            if not ARDOUR.LuaAPI.set_processor_param(instrument, index, value) then fail("cannot set " .. name) end
            readback = ARDOUR.LuaAPI.get_processor_param(instrument, index, true)
        end
        set_lines[#set_lines + 1] = tsv({ id, name, value, readback })
    end
end
if #set_lines == 0 then fail("the plan file names no parameter") end
write_file("host_set.tsv", table.concat(set_lines))

-- Let the engine run a few cycles so the plug-in has applied the values before
-- its state is taken.
wait_ms(300)
Session:save_state("", false, false, false, false, false)
close_session()
print("saved " .. session_dir)
write_file("make_session.done", "")
