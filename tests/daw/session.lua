-- One run of the headless DAW session of the DAW test, by ardour7-lua
-- (daw_session.sh sets the environment and starts one run per scenario: the
-- tool does not survive several exports in one process). A new session on the
-- dummy backend, then, by VORLA_DAW_SCENARIO:
--   list:           prints "VORLA-DAW-PLUGIN <module> <instrument|effect>" for
--                   every plug-in of the bundle the DAW finds;
--   audio <module>: a stereo audio track with strict I/O (the DAW's default for
--                   new tracks) playing the test tone into the plug-in;
--   midi <module>:  a MIDI track with strict I/O playing the test notes into it;
-- the track exported to VORLA_DAW_OUT/<audio|midi>_<module>.wav.
--
-- Reports on stdout "VORLA-DAW-FAIL <reason>" for every wrong result the DAW
-- itself shows (a plug-in that does not load, track audio fed into a
-- modulation input), and "VORLA-DAW-DONE" as its last line once the run is
-- complete. A run that ends without that line crashed inside the tool.

io.stdout:setvbuf ("line")
local scenario, module = (os.getenv ("VORLA_DAW_SCENARIO") or ""):match ("^(%a+) ?(%S*)$")
local out_dir = os.getenv ("VORLA_DAW_OUT")
local session_dir = os.getenv ("VORLA_DAW_SESSION")
local preset = os.getenv ("VORLA_DAW_PRESET")
local kRate = 48000
local kSeconds = 2.5
local kPrefix = "urn:vorla:lv2:"

-- The plug-ins' audio inputs a DAW feeds from a track, by module: the audio the
-- module works on. Every other audio input is a modulation signal (a time, a
-- rate, a pitch) that no track audio may reach by default.
local kMainInputs = { durvane = { 0 }, koptra = { 0, 1 } }

local failures = 0
local function fail (text)
	failures = failures + 1
	print ("VORLA-DAW-FAIL " .. text)
end

local backend = AudioEngine:set_backend ("None (Dummy)", "", "")
backend:set_device_name ("Silence")
assert (AudioEngine:start (false) == 0, "the dummy audio engine did not start")
assert (create_session (session_dir, "daw-test", kRate), "no session")

-- Exports the session from its start, kSeconds long, to out_dir/<name>.wav.
local function export (name)
	local e = Session:simple_export ()
	e:set_folder (out_dir)
	e:set_name (name)
	e:set_range (0, math.floor (kSeconds * kRate))
	if not e:set_preset (preset) then fail ("the export preset " .. preset .. " is unknown") end
	if not e:run_export () then fail ("the export of " .. name .. " failed") end
end

-- The plug-in `uri` after the processors already on `route`; nil when the DAW
-- does not load it.
local function insert (route, uri, index)
	local plugin = ARDOUR.LuaAPI.new_plugin (Session, uri, ARDOUR.PluginType.LV2, "")
	if plugin:isnil () then fail (uri .. " does not load") return nil end
	if route:add_processor_by_index (plugin, index, nil, true) ~= 0 then
		fail (uri .. " cannot be inserted on " .. route:name ()) return nil
	end
	return plugin:to_insert ()
end

-- `track` with the test's Lua DSP script `script` as its first processor.
local function playing (track, script)
	local source = ARDOUR.LuaAPI.new_luaproc (Session, script)
	assert (not source:isnil (), "the DSP script '" .. script .. "' is not found")
	assert (track:add_processor_by_index (source, 0, nil, true) == 0)
	return track
end

-- A stereo audio track with strict I/O, playing the test tone.
local function tone_track (name)
	local track = Session:new_audio_track (2, 2, nil, 1, name, ARDOUR.PresentationInfo.max_order,
	                                       ARDOUR.TrackMode.Normal, true):front ()
	track:set_strict_io (true)
	return playing (track, "Vorla test tone")
end

-- A MIDI track with strict I/O and a stereo output, playing the test notes.
local function midi_track (name)
	local midi = ARDOUR.ChanCount (ARDOUR.DataType ("midi"), 1)
	local audio = ARDOUR.ChanCount (ARDOUR.DataType ("audio"), 2)
	local track = Session:new_midi_track (midi, audio, true, ARDOUR.PluginInfo (), nil, nil, 1, name,
	                                      ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true):front ()
	return playing (track, "Vorla test notes")
end

-- The plug-in's audio inputs the track feeds, as text ("0 1").
local function fed_inputs (insert)
	local map = insert:input_map (0)
	local fed = {}
	for pin = 0, insert:natural_input_streams ():n_audio () - 1 do
		if map:get (ARDOUR.DataType ("audio"), pin) ~= 4294967295 then fed[#fed + 1] = tostring (pin) end
	end
	return table.concat (fed, " ")
end

if scenario == "list" then
	for info in ARDOUR.LuaAPI.list_plugins ():iter () do
		if info.type == ARDOUR.PluginType.LV2 and info.unique_id:sub (1, #kPrefix) == kPrefix then
			print (string.format ("VORLA-DAW-PLUGIN %s %s", info.unique_id:sub (#kPrefix + 1),
			                      info:is_instrument () and "instrument" or "effect"))
		end
	end
elseif scenario == "audio" then
	local track = tone_track ("audio_" .. module)
	local plugin = insert (track, kPrefix .. module, 1)
	if plugin then
		local expected = table.concat (kMainInputs[module] or {}, " ")
		local fed = fed_inputs (plugin)
		if fed ~= expected then
			fail (string.format ("%s on a stereo track gets the track's audio on inputs {%s}, not {%s}", module, fed, expected))
		end
		export ("audio_" .. module)
	end
elseif scenario == "midi" then
	local track = midi_track ("midi_" .. module)
	if insert (track, kPrefix .. module, 1) then export ("midi_" .. module) end
else
	fail ("unknown scenario '" .. tostring (scenario) .. "'")
end
close_session ()
print (string.format ("VORLA-DAW-DONE %d failure(s)", failures))
