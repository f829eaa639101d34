-- Helpers both halves of the Ardour acceptance run load with dofile: failing
-- loudly, writing the plain-text reports the checks read, waiting for the
-- transport, and listing the instrument's controls as the host shows them.
-- They expect the globals `out_dir` (where reports go) to be set first.

function fail(message)
    print("FAIL: " .. message)
    -- Leaving with the engine still running tends to crash in Ardour's
    -- destructors, which would hide the message behind a signal.
    pcall(close_session)
    os.exit(1)
end

function wait_ms(ms)
    ARDOUR.LuaAPI.usleep(ms * 1000)
end

function tsv(fields)
    local parts = {}
    for i, v in ipairs(fields) do parts[i] = tostring(v) end
    return table.concat(parts, "\t") .. "\n"
end

function write_file(name, text)
    local f = io.open(out_dir .. "/" .. name, "w")
    if not f then fail("cannot write " .. name) end
    f:write(text)
    f:close()
end

-- Stops the transport and waits until it has stopped and the recording left
-- a region on the track, which Ardour writes after the stop.
function stop_and_wait_for_region(track, what)
    Session:request_stop(false, false, ARDOUR.TransportRequestSource.TRS_UI)
    local waited = 0
    while Session:transport_rolling() or track:playlist():n_regions() == 0 do
        wait_ms(100)
        waited = waited + 100
        if waited > 10000 then fail("the " .. what .. " capture left no region") end
    end
end

-- One "control" line per automatable control of the instrument: type, id,
-- name, label, range, default, switch flag and the value the host shows.
function control_lines(instrument)
    local lines = {}
    local automatable = instrument:to_automatable()
    for p in automatable:all_automatable_params():iter() do
        local control = automatable:automation_control(p, false)
        local d = control:desc()
        lines[#lines + 1] = tsv({ "control", p:type(), p:id(), control:name(), d.label, d.lower, d.upper, d.normal,
            tostring(d.toggled), control:get_value() })
    end
    return lines
end

-- A new 48 kHz session whose tempo is `bpm` from its start. The tempo is set
-- rather than taken from Ardour's new-session default, so the step length
-- the checks expect follows from the command line. Returns the tempo map and
-- the tempo Ardour reports.
function create_session_at_tempo(session_dir, session_name, bpm)
    if not create_session(session_dir, session_name, 48000) then fail("create_session") end
    local tm = Temporal.TempoMap.fetch_writable()
    tm:set_tempo(Temporal.Tempo(bpm, bpm, 4), Temporal.timepos_t(0))
    Temporal.TempoMap.update(tm)
    local tempo_map = Temporal.TempoMap.read()
    local host_bpm = tempo_map:quarters_per_minute_at(Temporal.timepos_t(0))
    if math.abs(host_bpm - bpm) > 1e-6 then fail("tempo is " .. host_bpm .. ", wanted " .. bpm) end
    return tempo_map, host_bpm
end

-- A MIDI track with two audio outputs whose instrument is the plug-in under
-- test. Returns the track, its instrument and Ardour's plug-in info.
function add_instrument_track(format, plugin_id)
    local plugin_type = ({ LV2 = ARDOUR.PluginType.LV2, VST3 = ARDOUR.PluginType.VST3 })[format]
    if not plugin_type then fail("unknown format " .. tostring(format)) end
    local info = ARDOUR.LuaAPI.new_plugin_info(plugin_id, plugin_type)
    if info:isnil() then fail("Ardour does not list the " .. format .. " plug-in " .. plugin_id) end
    local tracks = Session:new_midi_track(ARDOUR.ChanCount(ARDOUR.DataType("midi"), 1),
        ARDOUR.ChanCount(ARDOUR.DataType("audio"), 2), true, info, nil, nil, 1, "Quillmere " .. format,
        ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, false, false)
    if tracks:size() ~= 1 then fail("new_midi_track made no track") end
    local track = tracks:front()
    local instrument = track:the_instrument()
    if instrument:isnil() then fail("the track has no instrument") end
    return track, instrument, info
end

-- A MIDI region on `track` holding one held note (note 60, velocity 100, on
-- at beat 1 and off at beat 7 unless `on_beats` and `off_beats`, Temporal.Beats
-- from the session's start, say otherwise), as long as the note plus four
-- seconds for the release and the tail the checks expect to be silent.
-- Ardour's Lua has no call that creates an empty MIDI region, so one is
-- recorded: a second MIDI track without instrument feeds the track's input,
-- a note injected into it is captured, and the captured notes are then
-- replaced through the region's model. Returns a table of the region, its
-- model, the note and the sample positions the checks need.
function record_held_note_region(track, tempo_map, on_beats, off_beats)
    local midi = ARDOUR.DataType("midi")
    local feeder = Session:new_midi_track(ARDOUR.ChanCount(midi, 1), ARDOUR.ChanCount(midi, 1), true, ARDOUR.PluginInfo(),
        nil, nil, 1, "Feeder", ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, false, false):front()
    track:input():disconnect_all(nil)
    if AudioEngine:connect(feeder:output():nth(0):name(), track:input():nth(0):name()) ~= 0 then
        fail("cannot connect the feeder track")
    end
    feeder:monitoring_control():set_value(ARDOUR.MonitorChoice.MonitorInput, PBD.GroupControlDisposition.NoGroup)
    track:rec_enable_control():set_value(1, PBD.GroupControlDisposition.NoGroup)
    wait_ms(200)

    local feeder_midi = feeder:to_track():to_midi_track()
    local parser = ARDOUR.RawMidiParser()
    local function inject(bytes)
        for _, b in ipairs(bytes) do
            if parser:process_byte(b) then
                feeder_midi:write_immediate_event(Evoral.EventType.MIDI_EVENT, parser:buffer_size(), parser:midi_buffer())
            end
        end
    end

    Session:maybe_enable_record(false)
    Session:request_roll(ARDOUR.TransportRequestSource.TRS_UI)
    wait_ms(300)
    inject({ 0x90, 48, 90 })
    wait_ms(300)
    inject({ 0x80, 48, 0 })
    wait_ms(300)
    stop_and_wait_for_region(track, "MIDI")
    Session:disable_record(false, false)
    track:rec_enable_control():set_value(0, PBD.GroupControlDisposition.NoGroup)
    AudioEngine:disconnect(feeder:output():nth(0):name(), track:input():nth(0):name())
    feeder:set_active(false, nil)
    wait_ms(200)

    local region = nil
    for r in track:playlist():region_list():iter() do region = r:to_midiregion() end
    if region == nil or region:isnil() then fail("the captured region is not a MIDI region") end

    local held = { region = region, model = region:model(), note_number = 60, note_velocity = 100 }
    on_beats = on_beats or Temporal.Beats(1, 0)
    off_beats = off_beats or Temporal.Beats(7, 0)
    local edit = held.model:new_note_diff_command("held note")
    for n in ARDOUR.LuaAPI.note_list(held.model):iter() do edit:remove(n) end
    region:set_position(Temporal.timepos_t(0))
    edit:add(ARDOUR.LuaAPI.new_noteptr(0, on_beats + region:start():beats(), off_beats - on_beats,
        held.note_number, held.note_velocity))
    held.model:apply_command(Session, edit)

    held.note_on_sample = tempo_map:sample_at_beats(on_beats)
    held.note_off_sample = tempo_map:sample_at_beats(off_beats)
    held.rate = Session:nominal_sample_rate()
    held.play_end = held.note_off_sample + 4 * held.rate
    -- Recordings run a quarter of a second longer, so that they cover all
    -- that plays however the transport's stop falls.
    held.record_end = held.play_end + held.rate // 4
    region:set_length(Temporal.timecnt_t(held.play_end))

    local notes = {}
    for n in ARDOUR.LuaAPI.note_list(held.model):iter() do notes[#notes + 1] = n end
    if #notes ~= 1 then fail("the region holds " .. #notes .. " notes, wanted 1") end
    print(string.format("region at %d, length %d samples; note %d on %s for %s", region:position():samples(),
        region:length():samples(), notes[1]:note(), notes[1]:time():str(), notes[1]:length():str()))
    return held
end

-- An audio track recording `track`'s two outputs, armed, with the transport
-- stopped at the session's start, ready for the recording roll.
function add_capture_track(track)
    local capture = Session:new_audio_track(2, 2, nil, 1, "Capture", ARDOUR.PresentationInfo.max_order,
        ARDOUR.TrackMode.Normal, false, false):front()
    capture:input():disconnect_all(nil)
    for c = 0, 1 do
        if AudioEngine:connect(track:output():nth(c):name(), capture:input():nth(c):name()) ~= 0 then
            fail("cannot connect the capture track")
        end
    end
    capture:rec_enable_control():set_value(1, PBD.GroupControlDisposition.NoGroup)
    Session:request_locate(0, false, ARDOUR.LocateTransportDisposition.MustStop, ARDOUR.TransportRequestSource.TRS_UI)
    wait_ms(300)
    if Session:transport_sample() ~= 0 then fail("the transport did not return to the start") end
    return capture
end

-- Rolls the transport with `capture` (add_capture_track) armed from where
-- it stands to session sample `record_end`, and writes capture.tsv: the
-- recorded region (position, start, length) and its two files. Returns the
-- session sample the recording's first sample belongs to.
function record_capture(capture, record_end)
    Session:maybe_enable_record(false)
    local capture_started = ARDOUR.LuaAPI.monotonic_time()
    Session:request_roll(ARDOUR.TransportRequestSource.TRS_UI)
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
        first_sample = r:position():samples() - r:start():samples()
    end
    if #captured ~= 3 then fail("wanted one captured stereo region, got " .. #captured .. " lines") end
    write_file("capture.tsv", table.concat(captured))
    return first_sample
end

-- The lines of timeline.tsv every run writes about its held note (see
-- record_held_note_region): sample rate, tempo, key, velocity and where the
-- key goes down, comes up, the playing ends and the recording should, in
-- session samples.
function held_note_timeline(held, host_bpm)
    return tsv({ "rate", held.rate }) .. tsv({ "bpm", host_bpm }) .. tsv({ "note", held.note_number })
        .. tsv({ "velocity", held.note_velocity }) .. tsv({ "note_on_sample", held.note_on_sample })
        .. tsv({ "note_off_sample", held.note_off_sample }) .. tsv({ "play_end_sample", held.play_end })
        .. tsv({ "record_end_sample", held.record_end })
end

-- Sets the values of a plan file (ID, name, plain value, normalised value
-- per line) through the host and writes what the host read back to
-- host_set.tsv: VST3 control ports take 0..1 values; the LV2 build's
-- parameters are patch properties whose automation controls take the
-- parameter's own units.
function set_planned_parameters(instrument, format, plugin_id, plan_file)
    local plugin = instrument:to_insert():plugin(0)
    local input_port_by_label = {}
    local control_index = 0
    for j = 0, plugin:parameter_count() - 1 do
        if plugin:parameter_is_control(j) and plugin:parameter_is_input(j) then
            input_port_by_label[plugin:parameter_label(j)] = control_index
            control_index = control_index + 1
        end
    end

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
end
