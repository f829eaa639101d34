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
