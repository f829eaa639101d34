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

local plugin_type = ({ LV2 = ARDOUR.PluginType.LV2, VST3 = ARDOUR.PluginType.VST3 })[format]
if not plugin_type then fail("unknown format " .. tostring(format)) end
if not key_down or not key_up or key_up <= key_down then fail("the key's span " .. tostring(arg[7]) .. ".." .. tostring(arg[8])) end
if not roll_from_beats or roll_from_beats < 0 or roll_from_beats >= key_down then fail("rolling from " .. tostring(arg[9])) end

if not create_session(session_dir, session_name, 48000) then fail("create_session") end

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

local midi = ARDOUR.DataType("midi")
local audio = ARDOUR.DataType("audio")
local track = Session:new_midi_track(ARDOUR.ChanCount(midi, 1), ARDOUR.ChanCount(audio, 2), true, info, nil, nil, 1,
    "Quillmere " .. format, ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, false, false):front()
local instrument = track:the_instrument()
if instrument:isnil() then fail("the track has no instrument") end

-- The planned values, through the host and before the recording.
set_planned_parameters(instrument, format, plugin_id, plan_file)

----------------------------------------------------------------------------
-- The held note, in whole ticks of Ardour's musical time.

local function beats_of(quarters)
    local whole = math.floor(quarters)
    return Temporal.Beats(whole, math.floor((quarters - whole) * Temporal.ticks_per_beat + 0.5))
end

local held = record_held_note_region(track, tempo_map, beats_of(key_down), beats_of(key_up))
local notes = {}
for n in ARDOUR.LuaAPI.note_list(held.model):iter() do notes[#notes + 1] = n end
if #notes ~= 1 then fail("the region holds " .. #notes .. " notes, wanted 1") end
print(string.format("region at %d, length %d samples; note %d on %s for %s", held.region:position():samples(),
    held.region:length():samples(), notes[1]:note(), notes[1]:time():str(), notes[1]:length():str()))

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

Session:maybe_enable_record(false)
local capture_started = ARDOUR.LuaAPI.monotonic_time()
Session:request_roll(ARDOUR.TransportRequestSource.TRS_UI)
local record_end = held.play_end + held.rate // 4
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
local first_sample = nil
for r in capture:to_track():playlist():region_list():iter() do
    if r:to_audioregion():isnil() then fail("the capture made a region that is not audio") end
    captured[#captured + 1] = tsv({ "region", r:position():samples(), r:start():samples(), r:length():samples() })
    for c = 0, 1 do
        captured[#captured + 1] = tsv({ "channel", c, r:source(c):to_filesource():path() })
    end
    -- The session sample the recorded file's first sample belongs to.
    first_sample = r:position():samples() - r:start():samples()
end
if #captured ~= 3 then fail("wanted one captured stereo region, got " .. #captured .. " lines") end
write_file("capture.tsv", table.concat(captured))

-- Musical time as the tempo map has it (quarter notes as "beats:ticks"),
-- at the recording's first sample and at the key.
write_file("timeline.tsv", tsv({ "rate", held.rate }) .. tsv({ "bpm", host_bpm }) .. tsv({ "note", held.note_number })
    .. tsv({ "velocity", held.note_velocity }) .. tsv({ "note_on_sample", held.note_on_sample })
    .. tsv({ "note_off_sample", held.note_off_sample }) .. tsv({ "play_end_sample", held.play_end })
    .. tsv({ "ticks_per_beat", Temporal.ticks_per_beat })
    .. tsv({ "first_sample", first_sample })
    .. tsv({ "quarters_at_first_sample", tempo_map:quarters_at_sample(first_sample):str() })
    .. tsv({ "bbt_at_first_sample", tempo_map:bbt_at(Temporal.timepos_t(first_sample)):str() })
    .. tsv({ "quarters_at_note_on", tempo_map:quarters_at_sample(held.note_on_sample):str() })
    .. tsv({ "session_start_sample", Session:current_start_sample() }))

Session:save_state("", false, false, false, false, false)
close_session()
write_file("make_session.done", "")
