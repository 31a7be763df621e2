ardour {
	["type"] = "dsp",
	name = "Vorla test tone",
	category = "Utility",
	license = "MIT",
	author = "Vorla tests",
	description = [[Two sines for the DAW test: 300 Hz left, 500 Hz right, at half
of full scale, computed from the transport position so that an export holds
the same samples every time (silence while the transport stands).]]
}

-- Written together with check_exports.py, which computes the same tone.
local kFrequencies = { 300, 500 }
local kAmplitude = 0.5
local rate = 48000

function dsp_ioconfig () return { { audio_in = 2, audio_out = 2 } } end

function dsp_init (sample_rate) rate = sample_rate end

function dsp_run (_, outs, n_samples)
	local rolling = Session:transport_rolling ()
	local position = Session:transport_sample ()
	for c = 1, 2 do
		local samples = outs[c]:array ()
		local step = 2 * math.pi * kFrequencies[c] / rate
		for i = 1, n_samples do
			samples[i] = rolling and kAmplitude * math.sin (step * (position + i - 1)) or 0
		end
	end
end
