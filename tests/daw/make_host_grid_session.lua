-- The Ardour run with the song's grid on, executed by ardour7-lua (headless,
-- dummy audio backend):
--   arg[1] format      "LV2" or "VST3"
--   arg[2] plugin id   the LV2 URI, or the VST3 plug-in's name
--   arg[3] session dir (must not exist yet)
--   arg[4] output dir  where the report files go (the recording stays in the session)
--   arg[5] tempo       beats per minute
--   arg[6] plan file   parameters to set through the host (see check_host_grid.py plan)
--   arg[7] key down    where the held note starts, in beats from the session's start
--   arg[8] key up      where it ends, likewise
--   arg[9] roll from   where the transport starts rolling for the recording,
--                      likewise (before the key)
--
-- Builds a session with one MIDI track whose instrument is the plug-in, sets
-- the planned parameters through the host before anything plays, lays the
-- held note into a MIDI region and records what the instrument plays into an
-- audio track. Besides the sample positions, the report says where Ardour's
-- musical time stands at the recording's first sample, which is the song
-- position the plug-in is told about there. Any failure here exits non-zero.

local format, plugin_id, session_dir, bpm, plan_file = arg[1], arg[2], arg[3], tonumber(arg[5]), arg[6]
local key_down, key_up, roll_from_beats = tonumber(arg[7]), tonumber(arg[8]), tonumber(arg[9])
out_dir = arg[4]
local session_name = "host-grid"

dofile(debug.getinfo(1, "S").source:sub(2):match("(.*/)") .. "ardour_common.lua")
io.stdout:setvbuf("line")

if not key_down or not key_up or key_up <= key_down then fail("the key's span " .. tostring(arg[7]) .. ".." .. tostring(arg[8])) end
if not roll_from_beats or roll_from_beats < 0 or roll_from_beats >= key_down then fail("rolling from " .. tostring(arg[9])) end

local tempo_map, host_bpm = create_session_at_tempo(session_dir, session_name, bpm)

----------------------------------------------------------------------------
-- The instrument track

local track, instrument = add_instrument_track(format, plugin_id)

-- The planned values, through the host and before the recording.
set_planned_parameters(instrument, format, plugin_id, plan_file)

----------------------------------------------------------------------------
-- The held note, in whole ticks of Ardour's musical time.

local function beats_of(quarters)
    local whole = math.floor(quarters)
    return Temporal.Beats(whole, math.floor((quarters - whole) * Temporal.ticks_per_beat + 0.5))
end

local held = record_held_note_region(track, tempo_map, beats_of(key_down), beats_of(key_up))

----------------------------------------------------------------------------
-- Record what the instrument plays, from where the transport starts rolling
-- to a quarter of a second past the region's end.

local capture = add_capture_track(track)
local roll_from = tempo_map:sample_at_beats(beats_of(roll_from_beats))
Session:request_locate(roll_from, false, ARDOUR.LocateTransportDisposition.MustStop, ARDOUR.TransportRequestSource.TRS_UI)
wait_ms(300)
if Session:transport_sample() ~= roll_from then
    fail("the transport is at sample " .. Session:transport_sample() .. ", not at " .. roll_from)
end

local first_sample = record_capture(capture, held.record_end)

-- Musical time as the tempo map has it (quarter notes as "beats:ticks"),
-- at the recording's first sample and at the key.
write_file("timeline.tsv", held_note_timeline(held, host_bpm) .. tsv({ "ticks_per_beat", Temporal.ticks_per_beat })
    .. tsv({ "first_sample", first_sample })
    .. tsv({ "quarters_at_first_sample", tempo_map:quarters_at_sample(first_sample):str() })
    .. tsv({ "bbt_at_first_sample", tempo_map:bbt_at(Temporal.timepos_t(first_sample)):str() })
    .. tsv({ "quarters_at_note_on", tempo_map:quarters_at_sample(held.note_on_sample):str() })
    .. tsv({ "session_start_sample", Session:current_start_sample() }))

Session:save_state("", false, false, false, false, false)
close_session()
write_file("make_session.done", "")
