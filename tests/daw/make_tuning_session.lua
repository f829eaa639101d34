-- First half of the Ardour run with a tuned project, executed by ardour7-lua
-- (headless, dummy audio backend):
--   arg[1] format      "LV2" or "VST3"
--   arg[2] plugin id   the LV2 URI, or the VST3 plug-in's name
--   arg[3] session dir (must not exist yet)
--   arg[4] output dir  where the report files go
--   arg[5] tempo       beats per minute
--
-- Builds a session with one MIDI track whose instrument is the plug-in and
-- lays a held note into a MIDI region, then saves it and quits without
-- recording anything: the plug-in's state in the saved files is then
-- replaced by one that holds a tuning, as a project made on another machine
-- would bring it, and reopen_session.lua records what the reopened project
-- plays.

local format, plugin_id, session_dir, bpm = arg[1], arg[2], arg[3], tonumber(arg[5])
out_dir = arg[4]
local session_name = "tuning"

dofile(debug.getinfo(1, "S").source:sub(2):match("(.*/)") .. "ardour_common.lua")
io.stdout:setvbuf("line")

local tempo_map, host_bpm = create_session_at_tempo(session_dir, session_name, bpm)
local track = add_instrument_track(format, plugin_id)
local held = record_held_note_region(track, tempo_map)
write_file("timeline.tsv", held_note_timeline(held, host_bpm))

Session:save_state("", false, false, false, false, false)
close_session()
write_file("make_session.done", "")
