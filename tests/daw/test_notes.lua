ardour {
	["type"] = "dsp",
	name = "Vorla test notes",
	category = "Utility",
	license = "MIT",
	author = "Vorla tests",
	description = [[A few MIDI notes for the DAW test, at fixed transport positions
(the schedule below), so that an export holds them at the same samples every
time. Incoming MIDI is dropped.]]
}

-- { first second, last second, note, velocity }; check_exports.py reads the
-- same schedule from the scenario list the session script writes.
NOTES = {
	{ 0.5, 1.0, 69, 100 },
	{ 1.3, 1.6, 60, 127 },
	{ 1.5, 1.8, 72, 64 },
}
local rate = 48000

function dsp_ioconfig () return { { midi_in = 1, midi_out = 1, audio_in = 0, audio_out = 0 } } end

function dsp_init (sample_rate) rate = sample_rate end

function dsp_run (_, _, n_samples)
	if not Session:transport_rolling () then return end
	local first = Session:transport_sample ()
	local events = {}
	local function add (at, order, data)
		if at >= first and at < first + n_samples then
			events[#events + 1] = { at = at, order = order, data = data }
		end
	end
	for _, n in ipairs (NOTES) do
		add (math.floor (n[2] * rate), 0, { 0x80, n[3], 0 })
		add (math.floor (n[1] * rate), 1, { 0x90, n[3], n[4] })
	end
	-- In time order, a note off before a note on at the same sample.
	table.sort (events, function (a, b) return a.at < b.at or (a.at == b.at and a.order < b.order) end)
	for i, e in ipairs (events) do midiout[i] = { time = e.at - first + 1, data = e.data } end
end
