// The web page in headless Chromium: it loads cleanly, its controls are the
// modules' pin descriptions, the keyboard plays, the panels draw, broken input
// is refused, and every demo patch rendered in the browser equals the native
// render.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, mkdirSync, readFileSync, readdirSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { launchBrowser, openPage, repoRoot, startServer, vorlaBin } from './harness.js';
import { CompareChannels, MATH_TOLERANCE, ParseInfoMarkdown, ReadWavFloats } from './reference.js';

const LIBRARIES = ['ruzoduru', 'vimbel', 'koptra', 'durvane', 'morvet', 'ovenda'];
const DEMOS = readdirSync(path.join(repoRoot, 'examples'))
    .filter((f) => f.endsWith('.json'))
    .map((f) => f.slice(0, -5));
const OUT = path.join(repoRoot, 'out');
const SOUND = 0.01; // a peak above this is sound
const SILENCE = 1e-4; // a peak below this is silence

let server;
let browser;
let page;
let problems;
const scratch = mkdtempSync(path.join(tmpdir(), 'vorla-browser-'));

// Polls `probe` in the page until `accept` takes its answer, or fails after `ms`.
async function WaitFor(probe, accept, ms, what) {
    const end = Date.now() + ms;
    let last;
    while (Date.now() < end) {
        last = await page.evaluate(probe);
        if (accept(last)) return last;
        await new Promise((resolve) => setTimeout(resolve, 100));
    }
    assert.fail(`${what}: still ${JSON.stringify(last)} after ${ms} ms`);
}

const Level = () => window.vorlaPage.Level();

before(async () => {
    server = await startServer();
    browser = await launchBrowser();
    ({ page, problems } = await openPage(browser, server.url));
});

after(async () => {
    await browser?.close();
    await server?.stop();
});

describe('the page', () => {
    test('loads with no console error and no failed request', async () => {
        assert.deepEqual(problems, []);
        const title = await page.title();
        assert.match(title, /Vorla/);
    });

    test("each module's controls carry its pin description", async () => {
        for (const library of LIBRARIES) {
            const pins = ParseInfoMarkdown(execFileSync(vorlaBin, ['info', library, '--markdown'], { encoding: 'utf8' }));
            await page.evaluate((l) => window.vorlaPage.ChoosePatch(`module:${l}`), library);
            await page.waitForSelector(`.module[data-module="${library}"]`);
            const controls = await page.evaluate((l) => {
                const rows = [...document.querySelectorAll(`.module[data-module="${l}"] .pin`)];
                return rows.map((row) => {
                    const list = row.querySelector('select.list');
                    const range = row.querySelector('input[type=range]');
                    return {
                        name: row.querySelector('label').textContent,
                        entries: list ? [...list.options].map((o) => [o.textContent, Number(o.value)]) : null,
                        value: list ? Number(list.value) : Number(row.querySelector('input.num').value),
                        min: range ? Number(range.min) : null,
                        max: range ? Number(range.max) : null,
                    };
                });
            }, library);
            const inputs = pins.filter((p) => p.direction === 'in');
            assert.deepEqual(controls.map((c) => c.name), inputs.map((p) => p.name), `${library}: one control per input, in pin order`);
            for (const [i, pin] of inputs.entries()) {
                const control = controls[i];
                const where = `${library}.${pin.name}`;
                if (pin.type === 'list') {
                    assert.deepEqual(control.entries, pin.entries, `${where}: list entries`);
                    assert.equal(control.value, pin.default, `${where}: default entry`);
                } else if (pin.type === 'audio') {
                    assert.ok(Math.abs(control.value - pin.default) < 1e-4, `${where}: default ${pin.default}, control ${control.value}`);
                    const [min, max] = pin.range ?? [-10, 10];
                    assert.equal(control.min, Math.min(min, pin.default), `${where}: lowest`);
                    assert.equal(control.max, Math.max(max, pin.default), `${where}: highest`);
                }
            }
        }
    });
});

describe('playing', () => {
    test('a key makes the voice sound and its release lets the envelope end', async () => {
        await page.evaluate(() => window.vorlaPage.ChoosePatch('page:voice'));
        await page.evaluate(() => window.vorlaPage.StartAudio());
        await WaitFor(() => window.vorlaPage.state.context.state, (s) => s === 'running', 10000, 'the audio context runs');
        // No key: the envelope is closed and the voice silent.
        await WaitFor(Level, (l) => l < SILENCE, 5000, 'silence before the key');
        await page.keyboard.down('a'); // note 60
        await WaitFor(Level, (l) => l > SOUND, 5000, 'sound while the key is held');
        await page.keyboard.up('a');
        // Release 5 is well under a second.
        await WaitFor(Level, (l) => l < SILENCE, 8000, 'silence after the release');
        // The on-screen keyboard plays too.
        const key = await page.$('.key[data-note="69"]');
        const box = await key.boundingBox();
        await page.mouse.move(box.x + box.width / 2, box.y + box.height - 10);
        await page.mouse.down();
        await WaitFor(Level, (l) => l > SOUND, 5000, 'sound while the on-screen key is held');
        await page.mouse.up();
        await WaitFor(Level, (l) => l < SILENCE, 8000, 'silence after the on-screen key');
    });
    test('the last key held sounds, as the input trace shows', async () => {
        await page.evaluate(() => window.vorlaPage.ChoosePatch('page:voice'));
        await page.waitForSelector('#trace-pin option[value="voice.pitch"]');
        await page.select('#trace-pin', 'voice.pitch');
        await page.select('#trace-window', '1');
        // The newest point of the trace: the pitch input as the module read it.
        const Pitch = () => {
            const s = window.vorlaPage.state;
            return s.traceData[0] ? s.traceData[0][s.traceData[0].length - 1] : null;
        };
        const Expect = async (note, what) => {
            const want = 0.5 + (note - 69) / 120; // the knob's 5 tenths plus the note
            await WaitFor(Pitch, (p) => p !== null && Math.abs(p - want) < 1e-6, 5000, what);
        };
        await page.keyboard.down('a'); // 60
        await Expect(60, 'the first key');
        await page.keyboard.down('d'); // 64, while 60 is held
        await Expect(64, 'the second key');
        await page.keyboard.up('d');
        await Expect(60, 'back to the key still held');
        await page.keyboard.up('a');
        await WaitFor(Level, (l) => l < SILENCE, 8000, 'silence after the last key');
        await Expect(60, 'the pitch stays after the last release');
    });
});

describe('sample rates', () => {
    test("a patch at another sample rate plays at its own rate", async () => {
        const patch = JSON.parse(readFileSync(path.join(repoRoot, 'examples', 'vimbel-modulation.json'), 'utf8'));
        patch.sample_rate = 48000;
        await page.evaluate(() => window.vorlaPage.StartAudio());
        assert.equal(await page.evaluate((text) => window.vorlaPage.LoadPatchText(text, 'fast.json'), JSON.stringify(patch)), true);
        await WaitFor(() => window.vorlaPage.state.context?.sampleRate, (r) => r === 48000, 10000, 'the context rate');
        await WaitFor(Level, (l) => l > SOUND, 10000, 'sound at 48 kHz');
    });
});

describe('panels and traces', () => {
    test("koptra's canvas shows the trail of the scope demo", async () => {
        await page.evaluate(() => window.vorlaPage.ChoosePatch('example:koptra-scope'));
        await page.waitForSelector('canvas.panel[data-module="scope"]');
        await page.evaluate(() => window.vorlaPage.StartAudio());
        // The panel paints coloured pixels on black: count the lit ones. A
        // window of the demo's slow figure lights about a hundred; a panel that
        // never drew lights none.
        const lit = await WaitFor(
            () => {
                const canvas = document.querySelector('canvas.panel[data-module="scope"]');
                const { data } = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height);
                let count = 0;
                for (let i = 0; i < data.length; i += 4) if (data[i] + data[i + 1] + data[i + 2] > 0) ++count;
                return { count, width: canvas.width, height: canvas.height };
            },
            (r) => r.count > 40,
            15000,
            `lit pixels on the panel (page problems: ${problems.join('; ') || 'none'})`,
        );
        assert.ok(lit.width > 0 && lit.height > 0);
        mkdirSync(OUT, { recursive: true });
        await page.screenshot({ path: path.join(OUT, 'web-page.png'), fullPage: true });
    });
});

describe('bad input', () => {
    test('a broken patch file shows its line and column and the page keeps playing', async () => {
        await page.evaluate(() => window.vorlaPage.ChoosePatch('example:vimbel-modulation'));
        await page.evaluate(() => window.vorlaPage.StartAudio());
        await WaitFor(Level, (l) => l > SOUND, 10000, 'the demo sounds');
        const before = await page.evaluate(() => window.vorlaPage.Patch());
        const broken = path.join(scratch, 'broken.json');
        writeFileSync(broken, '{\n  "duration": 2,\n  "modules": [\n    {"name": "a", "library": "ovenda",}\n  ]\n}\n');
        const input = await page.$('#load-input');
        await input.uploadFile(broken);
        const message = await WaitFor(() => document.getElementById('message').textContent, (t) => t.length > 0, 5000, 'a message');
        assert.match(message, /broken\.json/);
        assert.match(message, /line 4, column \d+/);
        assert.equal(await page.evaluate(() => window.vorlaPage.Patch()), before, 'the patch is unchanged');
        await WaitFor(Level, (l) => l > SOUND, 5000, 'the demo still sounds');
    });

    test('a patch too long to render in the page is refused at once', async () => {
        const long = JSON.stringify({ duration: 3600, modules: [{ name: 'env', library: 'ovenda' }], audio: { channels: ['env.out'] } });
        assert.equal(await page.evaluate((text) => window.vorlaPage.LoadPatchText(text, 'long.json'), long), true);
        const started = Date.now();
        await page.click('#render-button');
        const message = await page.evaluate(() => document.getElementById('message').textContent);
        assert.match(message, /too long to render in the page/);
        assert.ok(Date.now() - started < 5000);
        await page.evaluate(() => window.vorlaPage.ChoosePatch('example:vimbel-modulation'));
        await WaitFor(Level, (l) => l > SOUND, 10000, 'the demo sounds again');
    });

    test('an error in the audio thread is shown and the audio starts again', async () => {
        await page.evaluate(() => window.vorlaPage.Fault());
        await WaitFor(() => document.getElementById('message').textContent, (t) => /audio stopped/.test(t), 5000, 'the message');
        await WaitFor(Level, (l) => l > SOUND, 10000, 'sound again');
    });

    test('NaN, infinities and out-of-range values from URL parameters and controls', async () => {
        const url = `${server.url}?patch=example:vimbel-modulation&voice.f=nan&sweep.rate=inf&steps.amt=-1e30&voice.filter=99`;
        const { page: other, problems: otherProblems } = await openPage(browser, url);
        try {
            // The list pin refuses a value that is not one of its entries and says so.
            const message = await other.evaluate(() => document.getElementById('message').textContent);
            assert.match(message, /filter/);
            // The others reach the modules, in the audio thread too: it keeps
            // running (traces arrive) and reports no failure.
            await other.evaluate(() => window.vorlaPage.StartAudio());
            await other.waitForFunction(() => window.vorlaPage.state.traceData.length > 0, { timeout: 10000 });
            const after = await other.evaluate(() => document.getElementById('message').textContent);
            assert.doesNotMatch(after, /audio stopped/);
            // The saved patch keeps numbers only, and still renders.
            const saved = await other.evaluate(() => window.vorlaPage.Patch());
            assert.doesNotMatch(saved, /NaN|Infinity/);
            const result = await other.evaluate(async () => {
                const r = await window.vorlaPage.RenderOffline(window.vorlaPage.Patch(), 128);
                return { errors: r.busy.errors, length: r.channels[0].length };
            });
            assert.deepEqual(result.errors, []);
            assert.ok(result.length > 0);
            // A control typed as text: "inf" reaches the module too.
            await other.evaluate(() => {
                const field = document.querySelector('.pin input.num');
                field.value = '-inf';
                field.dispatchEvent(new Event('change'));
            });
            assert.equal(otherProblems.filter((p) => !/HTTP|request/.test(p)).length, 0, otherProblems.join('\n'));
        } finally {
            await other.close();
        }
    });
});

describe('exact renders', () => {
    // Each demo patch rendered in an OfflineAudioContext through the page's
    // worklet, with the patch's own block size, against `vorla render` of
    // the same patch written as 32-bit float: exact, but for the demos with
    // the spectral voice, whose sines, cosines and powers may round
    // differently in the last bits.
    const Tolerance = (patch) => (patch.modules.some((m) => m.library === 'ruzoduru') ? MATH_TOLERANCE : 0);
    for (const demo of DEMOS) {
        test(`${demo} equals the native render`, async (t) => {
            const patch = JSON.parse(readFileSync(path.join(repoRoot, 'examples', `${demo}.json`), 'utf8'));
            const audio = Array.isArray(patch.audio) ? patch.audio[0] : patch.audio;
            audio.format = 'float';
            audio.file = `${demo}.wav`;
            const text = JSON.stringify(patch, null, 1);
            const patchFile = path.join(scratch, `${demo}.json`);
            writeFileSync(patchFile, text);
            const wav = path.join(scratch, `${demo}.wav`);
            execFileSync(vorlaBin, ['render', patchFile, '-o', wav], { stdio: 'pipe' });
            const native = ReadWavFloats(wav, audio.channels.length);
            const web = await page.evaluate(async (patchText) => {
                const r = await window.vorlaPage.RenderOffline(patchText, 0);
                const encode = (floats) => {
                    const bytes = new Uint8Array(floats.buffer, floats.byteOffset, floats.byteLength);
                    let s = '';
                    for (let i = 0; i < bytes.length; i += 0x8000) s += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
                    return btoa(s);
                };
                return { channels: r.channels.map(encode), errors: r.busy.errors };
            }, text);
            assert.deepEqual(web.errors, []);
            const channels = web.channels.map((b64) => {
                const bytes = Buffer.from(b64, 'base64');
                return new Float32Array(bytes.buffer, bytes.byteOffset, bytes.length / 4);
            });
            const result = CompareChannels(channels, native, Tolerance(patch));
            t.diagnostic(`${demo}: ${result.summary}`);
            assert.ok(result.ok, result.summary);
        });
    }

    test('a patch made in the page renders with vorla render to the same samples', async (t) => {
        // Made with the page's own controls: one vimbel, an ovenda added, the
        // vimbel's output wired into the envelope's gate, two values typed.
        await page.evaluate(() => window.vorlaPage.ChoosePatch('module:vimbel'));
        await page.waitForSelector('.module[data-module="vimbel"]');
        await page.select('#add-library', 'ovenda');
        await page.click('#add-button');
        await page.waitForSelector('.module[data-module="ovenda"]');
        await page.select('.pin[data-module="ovenda"][data-pin="gate"] select.wire-from', 'vimbel.out');
        await page.waitForSelector('.pin[data-module="ovenda"][data-pin="gate"] .wire');
        const Type = async (module, pin, text) => {
            const field = await page.$(`.pin[data-module="${module}"][data-pin="${pin}"] input.num`);
            await field.click({ clickCount: 3 });
            await field.type(text);
            await field.press('Enter');
        };
        await Type('vimbel', 'rate', '-1');
        await Type('ovenda', 'r', '2');
        const text = await page.evaluate(() => window.vorlaPage.Patch());
        const patch = JSON.parse(text);
        assert.deepEqual(patch.wires.map((w) => [w.from ?? w[0], w.to ?? w[1]]), [['vimbel.out', 'ovenda.gate']]);
        assert.equal(patch.modules[0].inputs.rate, -1);
        assert.equal(patch.modules[1].inputs.r, 2);
        // The envelope as a second channel, as a person would add it to the file.
        patch.audio.channels.push('ovenda.out');
        patch.audio.format = 'float';
        patch.duration = 3;
        const file = path.join(scratch, 'made-in-page.json');
        writeFileSync(file, JSON.stringify(patch));
        const wav = path.join(scratch, 'made-in-page.wav');
        execFileSync(vorlaBin, ['render', file, '-o', wav], { stdio: 'pipe' });
        const web = await page.evaluate(async (patchText) => {
            const r = await window.vorlaPage.RenderOffline(patchText, 0);
            return r.channels.map((c) => Array.from(c));
        }, JSON.stringify(patch));
        const result = CompareChannels(web.map((c) => Float32Array.from(c)), ReadWavFloats(wav, 2));
        t.diagnostic(result.summary);
        assert.ok(result.ok, result.summary);
        // The envelope moved: the wire and the values took effect.
        assert.ok(web[1].reduce((a, b) => Math.max(a, b), 0) > 0.5);
    });

    test('the WAV download is the file vorla render writes', async (t) => {
        const demo = 'ovenda-voice';
        const patchFile = path.join(repoRoot, 'examples', `${demo}.json`);
        const wav = path.join(scratch, `${demo}-native.wav`);
        execFileSync(vorlaBin, ['render', patchFile, '-o', wav], { stdio: 'pipe' });
        const web = await page.evaluate(async (text) => {
            const bytes = window.vorlaPage.state.engine.RenderWav(text);
            let s = '';
            for (let i = 0; i < bytes.length; i += 0x8000) s += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
            return btoa(s);
        }, readFileSync(patchFile, 'utf8'));
        const webBytes = Buffer.from(web, 'base64');
        const nativeBytes = readFileSync(wav);
        assert.equal(webBytes.length, nativeBytes.length);
        // The header byte for byte; the samples as the renders compare.
        const header = nativeBytes.indexOf('data') + 8;
        assert.ok(webBytes.subarray(0, header).equals(nativeBytes.subarray(0, header)), 'the same header');
        const result = CompareChannels(ReadWavFloats(webBytes, 2), ReadWavFloats(wav, 2), MATH_TOLERANCE);
        t.diagnostic(`${demo}.wav: ${result.summary}`);
        assert.ok(result.ok, result.summary);
    });
});

describe('real time', () => {
    // The audio thread's time per demo patch, as a share of real time: the
    // worklet's process() at 128-frame quanta, timed inside the worklet.
    test('CPU time of the audio thread per demo patch', async (t) => {
        const rows = [];
        for (const demo of DEMOS) {
            const text = readFileSync(path.join(repoRoot, 'examples', `${demo}.json`), 'utf8');
            const r = await page.evaluate(async (patchText) => {
                const result = await window.vorlaPage.RenderOffline(patchText, 128);
                const b = result.busy;
                return { ms: b.ms, frames: b.frames, rate: result.sampleRate, errors: b.errors, clock: b.clock };
            }, text);
            assert.deepEqual(r.errors, []);
            const share = r.ms / 1000 / (r.frames / r.rate);
            rows.push(`${demo}: ${(share * 100).toFixed(2)} % of real time (${r.frames} frames, timed with ${r.clock})`);
            t.diagnostic(rows.at(-1));
        }
        mkdirSync(OUT, { recursive: true });
        writeFileSync(path.join(OUT, 'web-cpu.txt'), rows.join('\n') + '\n');
    });
});

describe('all along', () => {
    test('no console error, uncaught exception or failed request while the tests ran', () => {
        assert.deepEqual(problems, []);
    });
});
