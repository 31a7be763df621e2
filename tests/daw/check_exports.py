"""Checks the DAW test's exports, read with libsndfile (python3-soundfile).

Usage: check_exports.py OUT_DIR NOTES_SCRIPT SCENARIO...
where each SCENARIO is "audio <module>" or "midi <module>" and its export is
OUT_DIR/<audio|midi>_<module>.wav. NOTES_SCRIPT is the DSP script that plays
the notes (test_notes.lua): its NOTES table is the schedule checked here.
"""
import re
import sys

import numpy as np
import soundfile

RATE = 48000
SECONDS = 2.5
# The test tone (test_tone.lua): left and right frequency, amplitude.
TONE = ((300.0, 500.0), 0.5)
SILENCE = 1e-4  # peak of "silence"
SOUND = 1e-3  # RMS of "sound"
# Instruments that sound from the start at the module's own level, by design:
# the bare ruzoduru has no envelope (in a modular host one sets its loudness)
# and stays as it is for modular hosts; the ruzoduru voice is the instrument
# that waits for a note and stays within full scale. A drone is still checked
# for sound and pitch while a note plays.
DRONES = {"ruzoduru"}


def notes_of(script):
    """The (on, off, note, velocity) rows of the NOTES table, in seconds."""
    text = open(script, encoding="utf-8").read()
    table = re.search(r"NOTES = \{(.*?)\n\}", text, re.S).group(1)
    rows = re.findall(r"\{\s*([\d.]+),\s*([\d.]+),\s*(\d+),\s*(\d+)\s*\}", table)
    return [(float(a), float(b), int(n), int(v)) for a, b, n, v in rows]


def tone(channel, frames):
    frequency = TONE[0][channel]
    return TONE[1] * np.sin(2.0 * np.pi * frequency * np.arange(frames) / RATE)


def pitch(samples):
    """The fundamental frequency of `samples`: the first autocorrelation peak."""
    samples = samples - samples.mean()
    size = 1 << (2 * len(samples) - 1).bit_length()
    spectrum = np.fft.rfft(samples, size)
    correlation = np.fft.irfft(spectrum * np.conj(spectrum))[: len(samples)]
    lo, hi = int(RATE / 2000), int(RATE / 50)  # 50 Hz to 2 kHz
    lag = lo + int(np.argmax(correlation[lo:hi]))
    if 0 < lag < len(correlation) - 1:  # refined between the neighbouring lags
        a, b, c = correlation[lag - 1], correlation[lag], correlation[lag + 1]
        lag = lag + 0.5 * (a - c) / (a - 2 * b + c)
    return RATE / lag


def check(kind, module, data, notes):
    """The faults of one export (empty when right)."""
    faults = []
    left = data[:, 0]
    if kind == "audio" and module == "koptra":
        # The scope passes the track's audio on unchanged.
        for c in range(2):
            error = np.abs(data[:, c] - tone(c, len(data))).max()
            if error > 1e-5:
                faults.append(f"channel {c + 1} differs from the track's tone by up to {error:g}")
    if kind == "audio" and module == "vimbel":
        if left.max() - left.min() < 0.05 or len(np.unique(left)) < 100:
            faults.append(f"the LFO's output does not move (from {left.min():g} to {left.max():g})")
    if kind == "midi":
        first_on = min(n[0] for n in notes)
        before = np.abs(data[: int(first_on * RATE)]).max()
        if before > SILENCE and module not in DRONES:
            faults.append(f"sounds before the first note (peak {before:g})")
        on, off, note, _ = min(notes)
        held = data[int((on + 0.05) * RATE) : int(off * RATE)]
        rms = np.sqrt(np.mean(held**2))
        if rms < SOUND:
            faults.append(f"silent while note {note} plays (RMS {rms:g})")
        peak = np.abs(data).max()
        if peak >= 1.0 and module not in DRONES:
            faults.append(f"peaks at {20 * np.log10(peak):+.1f} dBFS, not below full scale")
        # The voices' pitch: note 69 is 440 Hz (the envelopes make no tone).
        if module.startswith("ruzoduru") and note == 69 and rms >= SOUND:
            frequency = pitch(held[:, 0])
            if abs(frequency / 440.0 - 1.0) > 0.01:
                faults.append(f"note 69 plays {frequency:.1f} Hz, not 440 Hz")
    return faults


def main():
    out_dir, notes_script, scenarios = sys.argv[1], sys.argv[2], sys.argv[3:]
    notes = notes_of(notes_script)
    failed = 0
    for scenario in scenarios:
        kind, module = scenario.split()
        path = f"{out_dir}/{kind}_{module}.wav"
        try:
            data, rate = soundfile.read(path, dtype="float64", always_2d=True)
        except (RuntimeError, OSError) as error:
            print(f"FAIL: {scenario}: cannot read {path}: {error}")
            failed += 1
            continue
        faults = []
        if rate != RATE or data.shape[1] != 2 or len(data) != int(SECONDS * RATE):
            faults.append(f"{len(data)} frames of {data.shape[1]} channels at {rate} Hz, "
                          f"not {int(SECONDS * RATE)} of 2 at {RATE} Hz")
        elif not np.isfinite(data).all():
            bad = np.argwhere(~np.isfinite(data))[0]
            faults.append(f"sample {bad[0]} of channel {bad[1] + 1} is {data[bad[0], bad[1]]}")
        else:
            faults = check(kind, module, data, notes)
        peak = np.abs(data).max() if np.isfinite(data).all() else float("nan")
        print(f"   {scenario}: peak {peak:.4g}" + "".join(f"\nFAIL: {scenario}: {f}" for f in faults))
        failed += 1 if faults else 0
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
