-- Second half of the Ardour acceptance run, in a fresh ardour7-lua process:
--   arg[1] session dir  the session make_session.lua (or make_tuning_session.lua) saved
--   arg[2] output dir   where the report files go
--   arg[3] session name (default "acceptance")
--   arg[4] snapshot     the name to save it under (default "reopened")
--   arg[5] record until when given, first record what the instrument plays
--                       from the session's start to this session sample
--                       (capture.tsv, as make_session.lua writes it)
--
-- Opens the saved session the way a user reopens a project, reports what the
-- host now shows for the instrument's controls, and saves a new snapshot:
-- Ardour asks the plug-in for its state again when saving, so that snapshot
-- holds what the plug-in itself restored.

local session_dir = arg[1]
out_dir = arg[2]
local session_name = arg[3] or "acceptance"
local snapshot = arg[4] or "reopened"
local record_until = tonumber(arg[5])

-- The shared helpers live beside this script.
dofile(debug.getinfo(1, "S").source:sub(2):match("(.*/)") .. "ardour_common.lua")

if not load_session(session_dir, session_name) then fail("load_session " .. session_dir) end

local instrument = nil
local track = nil
for t in Session:get_tracks():iter() do
    local candidate = t:the_instrument()
    if not candidate:isnil() then
        if instrument then fail("more than one instrument track after reopening") end
        instrument, track = candidate, t
    end
end
if not instrument then fail("no instrument track after reopening") end
local plugin = instrument:to_insert():plugin(0)
print("reopened " .. track:name() .. ": " .. plugin:name() .. " (" .. plugin:unique_id() .. ")")

-- A few process cycles, so values the plug-in reports back after restoring its
-- state have reached the host's controls.
ARDOUR.LuaAPI.usleep(500 * 1000)

write_file("host_reopened.tsv", table.concat(control_lines(instrument)))

-- What the reopened project plays, with whatever state the plug-in took
-- from it.
if record_until then
    record_capture(add_capture_track(track), record_until)
end

Session:save_state(snapshot, false, false, false, false, false)
close_session()
write_file("reopen_session.done", "")
print("saved snapshot " .. snapshot)
