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

local tempo_map, host_bpm = create_session_at_tempo(session_dir, session_name, bpm)
print("backend: " .. AudioEngine:current_backend_name() .. " at " .. Session:nominal_sample_rate() .. " Hz")

----------------------------------------------------------------------------
-- The instrument track

local track, instrument, info = add_instrument_track(format, plugin_id)
write_file("plugin_info.tsv", tsv({ format, info.name, info.unique_id, info.category, info.path, tostring(info:is_instrument()) }))
local insert = instrument:to_insert()
local plugin = insert:plugin(0)
print("instrument: " .. plugin:name() .. " (" .. plugin:unique_id() .. ")")

----------------------------------------------------------------------------
-- The parameter list as the host sees it, written before anything is touched.
-- Control ports (what set_processor_param addresses) and every automatable
-- control (LV2 patch properties show up only there) are listed separately.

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

----------------------------------------------------------------------------
-- Record what the instrument plays. An audio track takes the instrument
-- track's outputs and records while the transport plays the region from the
-- start to four seconds past the note's end. (Session:simple_export() also
-- works headless, but in Ardour 7.3's Lua tool it corrupts the heap in about
-- four of ten runs, with Ardour's own instruments too; recording does not.)

local capture = add_capture_track(track)

record_capture(capture, held.record_end)
write_file("timeline.tsv", held_note_timeline(held, host_bpm))

----------------------------------------------------------------------------
-- Set the planned parameters through the host (ardour_common.lua): the
-- VST3 build's control ports in 0..1, the LV2 build's patch properties in
-- their own units.
set_planned_parameters(instrument, format, plugin_id, plan_file)

-- Let the engine run a few cycles so the plug-in has applied the values before
-- its state is taken.
wait_ms(300)
Session:save_state("", false, false, false, false, false)
close_session()
print("saved " .. session_dir)
write_file("make_session.done", "")
