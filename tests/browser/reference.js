// The native side of the browser tests: pin descriptions from `vorla info`,
// audio files read by libsndfile's sndfile-convert (not by our own code), and
// the comparison of the browser's samples with the native ones.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';

// The pins of `vorla info LIBRARY --markdown` as
// {name, direction: 'in'|'out', type, default, range: [min, max] | undefined,
//  entries: [[text, value], ...] | undefined}.
export function ParseInfoMarkdown(markdown) {
    const pins = [];
    for (const line of markdown.split('\n')) {
        const cells = line.split('|').map((c) => c.trim());
        if (cells.length < 8 || !/^\d+$/.test(cells[1])) continue;
        const [, , name, direction, type, defaultText, extra] = cells;
        const pin = { name, direction, type, default: defaultText === '' ? 0 : Number(defaultText.split(' ')[0]) };
        if (extra.startsWith('range text ')) {
            const numbers = extra.slice('range text '.length).split(',').map(Number);
            pin.range = [Math.min(...numbers), Math.max(...numbers)];
        } else if (type === 'list') {
            pin.entries = extra.split(', ').map((entry, position) => {
                const eq = entry.lastIndexOf('=');
                if (eq > 0) return [entry.slice(0, eq), Number(entry.slice(eq + 1))];
                return [entry, /^-?\d+$/.test(entry) ? Number(entry) : position];
            });
        }
        pins.push(pin);
    }
    return pins;
}

// The samples of an audio file (a path, or the bytes of a WAV file) as one
// Float32Array per channel, converted by sndfile-convert to headerless 32-bit
// floats (exact for float and PCM files alike; sox would go through its
// 32-bit integer samples and round small values).
export function ReadWavFloats(file, channels) {
    const folder = mkdtempSync(path.join(tmpdir(), 'vorla-wav-'));
    let filePath = file;
    if (typeof file !== 'string') {
        filePath = path.join(folder, 'file.wav');
        writeFileSync(filePath, file);
    }
    const rawPath = path.join(folder, 'samples.raw');
    execFileSync('sndfile-convert', ['-float32', filePath, rawPath], { stdio: 'pipe' });
    const raw = readFileSync(rawPath);
    const all = new Float32Array(raw.buffer, raw.byteOffset, raw.length / 4);
    const frames = all.length / channels;
    const result = [];
    for (let c = 0; c < channels; ++c) {
        const channel = new Float32Array(frames);
        for (let f = 0; f < frames; ++f) channel[f] = all[f * channels + c];
        result.push(channel);
    }
    return result;
}

// The comparison of the Windows and native builds (tests/crossplatform):
// exact, or where a power, sine, cosine or logarithm may round differently in
// the last bits (here the WebAssembly build's libm against glibc's: the
// spectral voice's sines, cosines and powers on every hop), within 1e-5 times
// the sample's size (at least 1).
export const MATH_TOLERANCE = 1e-5;

// Sample by sample, exact or within `tolerance` (0: exact); says how many differ.
export function CompareChannels(web, native, tolerance = 0) {
    if (web.length !== native.length) return { ok: false, summary: `${web.length} channels, native ${native.length}` };
    let differing = 0;
    let largest = 0;
    let ok = true;
    let total = 0;
    for (let c = 0; c < web.length; ++c) {
        if (web[c].length !== native[c].length) {
            return { ok: false, summary: `channel ${c}: ${web[c].length} samples, native ${native[c].length}` };
        }
        total += web[c].length;
        for (let i = 0; i < web[c].length; ++i) {
            const a = web[c][i];
            const b = native[c][i];
            if (Object.is(a, b)) continue;
            ++differing;
            const d = Number.isNaN(a) || Number.isNaN(b) ? Infinity : Math.abs(a - b);
            largest = Math.max(largest, d);
            if (!(d <= tolerance * Math.max(1, Math.abs(b)))) ok = false;
        }
    }
    const rule = tolerance ? `within ${tolerance}` : 'exact';
    const summary =
        differing === 0
            ? `all ${total} samples equal (${rule})`
            : `${differing} of ${total} samples differ, by at most ${largest.toExponential(3)} (${rule})`;
    return { ok, summary, differing, largest };
}
