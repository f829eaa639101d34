-- The host's preset menu, executed by ardour7-lua:
--   arg[1] format      "LV2" or "VST3"
--   arg[2] plugin id   the LV2 URI, or the VST3 plug-in's name
--   arg[3] session dir (must not exist yet)
--   arg[4] output dir  where the report files go
--   arg[5] labels file "offer<TAB>label" or "load<TAB>label" per line: every
--                      label is looked up, those marked load are also loaded
--
-- Lists the presets Ardour offers for the instrument (its plug-in info's
-- get_presets, what the plug-in selector shows), looks each label up in the
-- instance's preset menu (preset_by_label), and loads those marked "load"
-- through Ardour's own call (load_preset), saving a session snapshot after
-- each so that the check can read the plug-in's state as the host stores it.

local format, plugin_id, session_dir, labels_file = arg[1], arg[2], arg[3], arg[5]
out_dir = arg[4]

dofile(debug.getinfo(1, "S").source:sub(2):match("(.*/)") .. "ardour_common.lua")

local plugin_type = ({ LV2 = ARDOUR.PluginType.LV2, VST3 = ARDOUR.PluginType.VST3 })[format]
if not plugin_type then fail("unknown format " .. tostring(format)) end

if not create_session(session_dir, "presets", 48000) then fail("create_session") end

local info = ARDOUR.LuaAPI.new_plugin_info(plugin_id, plugin_type)
if info:isnil() then fail("Ardour does not list the " .. format .. " plug-in " .. plugin_id) end
write_file("plugin_info.tsv", tsv({ format, info.name, info.unique_id }))

local midi = ARDOUR.DataType("midi")
local audio = ARDOUR.DataType("audio")
local tracks = Session:new_midi_track(ARDOUR.ChanCount(midi, 1), ARDOUR.ChanCount(audio, 2), true, info, nil, nil, 1,
    "Quillmere " .. format, ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, false, false)
if tracks:size() ~= 1 then fail("new_midi_track made no track") end
local instrument = tracks:front():the_instrument()
if instrument:isnil() then fail("the track has no instrument") end
local plugin = instrument:to_insert():plugin(0)

-- What the plug-in selector shows under the plug-in: for LV2 the bundle's
-- pset:Preset entries.
local listed = {}
for record in info:get_presets():iter() do
    listed[#listed + 1] = tsv({ "listed", record.label, record.uri, tostring(record.user) })
end
print("Ardour's plug-in info lists " .. #listed .. " presets for the " .. format .. " instrument")

-- What the instance's preset menu offers (for VST3 also the plug-in's program list).
local loaded = {}
local n = 0
for line in io.lines(labels_file) do
    local action, label = line:match("^(%a+)\t(.*)$")
    local record = plugin:preset_by_label(label)
    if record == nil or not record.valid then
        listed[#listed + 1] = tsv({ "missing", label })
    else
        listed[#listed + 1] = tsv({ "offered", label, record.uri, tostring(record.user) })
        if action == "load" then
            n = n + 1
            local ok = plugin:load_preset(record)
            -- A few process cycles, so that what the plug-in did reaches its state.
            wait_ms(300)
            local snapshot = "preset-" .. n
            Session:save_state(snapshot, false, false, false, false, false)
            loaded[#loaded + 1] = tsv({ "loaded", n, label, tostring(ok), snapshot, plugin:last_preset().label })
        end
    end
end
write_file("host_presets.tsv", table.concat(listed))
write_file("host_loaded.tsv", table.concat(loaded))

close_session()
write_file("presets_session.done", "")
