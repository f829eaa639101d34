-- Second half of the Ardour acceptance run, in a fresh ardour7-lua process:
--   arg[1] session dir  the session make_session.lua saved
--   arg[2] output dir   where the report files go
--
-- Opens the saved session the way a user reopens a project, reports what the
-- host now shows for the instrument's controls, and saves a new snapshot
-- ("reopened"): Ardour asks the plug-in for its state again when saving, so
-- that snapshot holds what the plug-in itself restored.

local session_dir = arg[1]
out_dir = arg[2]
local session_name = "acceptance"

-- The shared helpers live beside this script.
dofile(debug.getinfo(1, "S").source:sub(2):match("(.*/)") .. "ardour_common.lua")

if not load_session(session_dir, session_name) then fail("load_session " .. session_dir) end

local instrument = nil
local track_name = nil
for t in Session:get_tracks():iter() do
    local candidate = t:the_instrument()
    if not candidate:isnil() then
        if instrument then fail("more than one instrument track after reopening") end
        instrument, track_name = candidate, t:name()
    end
end
if not instrument then fail("no instrument track after reopening") end
local plugin = instrument:to_insert():plugin(0)
print("reopened " .. track_name .. ": " .. plugin:name() .. " (" .. plugin:unique_id() .. ")")

-- A few process cycles, so values the plug-in reports back after restoring its
-- state have reached the host's controls.
ARDOUR.LuaAPI.usleep(500 * 1000)

write_file("host_reopened.tsv", table.concat(control_lines(instrument)))

Session:save_state("reopened", false, false, false, false, false)
close_session()
write_file("reopen_session.done", "")
print("saved snapshot reopened")
