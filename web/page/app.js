// The page: picks a patch, shows a control for every input pin of every module,
// wires and adds modules, plays notes, shows panels and traces, loads, saves
// and renders patches. The patch runs in the AudioWorklet (worklet.js); the
// page keeps a copy of it in its own engine (never run) that checks every
// change first, answers the patch text to save, and draws the panels.
import { LoadEngine } from './engine.js';
import { Keyboard } from './keyboard.js';
import { PagePatches, ModulePatch } from './page_patches.js';
import { ParseNumber, FormatNumber, InputsOf, WiresOf, KnobRange } from './patch_view.js';

const $ = (id) => document.getElementById(id);
const LIVE_BLOCK = 128;

const state = {
    engine: null, // EngineModule of the page
    wasm: null, // the engine's bytes and its loader's text, posted to every worklet
    loader: '',
    modules: new Map(), // library -> description (pins) from the engine
    examples: [], // demo patch names
    mirror: 0, // the page's copy of the running patch
    info: null,
    patch: null, // the copy's patch file, parsed
    patchName: 'patch',
    context: null,
    node: null,
    analyser: null,
    panels: [], // {module, id, canvas}
    busy: { ms: 0, frames: 0 },
    traceData: [],
};

// ---- Messages -------------------------------------------------------------
function ShowMessage(text, isError = false) {
    const box = $('message');
    box.textContent = text;
    box.className = isError ? 'error' : '';
    box.hidden = !text;
}

// ---- Patches ----------------------------------------------------------------
// Makes `text` the running patch. A patch that does not open leaves everything
// as it was and shows why (the line and column for a file that is not JSON).
function LoadPatchText(text, name) {
    let id;
    try {
        id = state.engine.Open(text, LIVE_BLOCK);
    } catch (error) {
        ShowMessage(`${name}: ${error.message}`, true);
        return false;
    }
    if (state.mirror) state.engine.Close(state.mirror);
    state.mirror = id;
    state.patchName = name.replace(/\.json$/, '');
    ShowMessage('');
    Refresh(true);
    return true;
}

// After a change of the copy: reread it and, when the structure changed,
// redraw the controls and start the audio thread on the new patch.
function Refresh(structureChanged) {
    if (structureChanged) state.keyboardReady = false;
    state.info = state.engine.Info(state.mirror);
    state.patch = JSON.parse(state.engine.Patch(state.mirror));
    // A value changed: the control shows it already, and the one being
    // dragged must stay in place.
    if (!structureChanged) return;
    BuildModules();
    BuildTraceChoices();
    OpenPanels();
    SendPatchToAudio();
    $('patch-description').textContent = state.patch.description || '';
}

function SendPatchToAudio() {
    // The audio runs at the patch's sample rate: another rate needs another context.
    if (state.context && state.context.sampleRate !== state.info.sample_rate) {
        const old = state.context;
        state.context = state.node = state.analyser = state.starting = null;
        old.close();
        StartAudio();
        return;
    }
    if (state.node) state.node.port.postMessage({ type: 'open', patch: state.engine.Patch(state.mirror), blockSize: LIVE_BLOCK });
    SendTraces();
}

// Applies a change to the copy first; only a change it accepts goes on.
function Change(apply, structural, what = '') {
    try {
        apply();
    } catch (error) {
        ShowMessage(what ? `${what}: ${error.message}` : error.message, true);
        return false;
    }
    Refresh(structural);
    return true;
}

function ModuleIndex(name) {
    return state.info.modules.findIndex((m) => m.name === name);
}

function SetInput(moduleIndex, pin, value, what = `${state.info.modules[moduleIndex].name}.${pin.name}`) {
    const list = pin.type === 'list' || pin.type === 'flag';
    const message = list
        ? { type: 'list', module: moduleIndex, pin: pin.index, value }
        : { type: 'value', module: moduleIndex, pin: pin.index, tenths: value };
    const ok = Change(() => {
        if (list) state.engine.SetList(state.mirror, moduleIndex, pin.index, value);
        else state.engine.SetValue(state.mirror, moduleIndex, pin.index, value);
    }, false, what);
    if (ok && state.node) state.node.port.postMessage(message);
}

// ---- Controls ------------------------------------------------------------------
function El(tag, props = {}, ...children) {
    const element = document.createElement(tag);
    Object.assign(element, props);
    for (const child of children) if (child !== null) element.append(child);
    return element;
}

function OutputChoices(exceptModule) {
    const choices = [];
    for (const m of state.info.modules) {
        if (m.name === exceptModule) continue;
        for (const pin of state.modules.get(m.library).pins) {
            if (pin.direction === 'output' && pin.type === 'audio') choices.push(`${m.name}.${pin.name}`);
        }
    }
    return choices;
}

function PinControl(moduleIndex, module, pin, inputs, wires) {
    const id = `pin-${module.name}-${pin.index}`;
    const row = El('div', { className: 'pin' });
    row.dataset.module = module.name;
    row.dataset.pin = pin.name;
    row.append(El('label', { htmlFor: id, textContent: pin.name, title: pin.text || pin.name }));
    const setting = inputs[pin.name];
    if (pin.type === 'list' || pin.type === 'flag') {
        const entries = pin.type === 'flag' ? [{ text: 'off', value: 0 }, { text: 'on', value: 1 }] : pin.entries;
        const select = El('select', { id, className: 'list' });
        for (const entry of entries) select.append(El('option', { value: String(entry.value), textContent: entry.text }));
        let current = pin.default;
        if (typeof setting === 'number') current = setting;
        else if (typeof setting === 'string') current = entries.find((e) => e.text === setting)?.value ?? current;
        else if (typeof setting === 'boolean') current = setting ? 1 : 0;
        select.value = String(current);
        select.addEventListener('change', () => SetInput(moduleIndex, pin, Number(select.value)));
        row.append(select);
        if (setting && typeof setting === 'object') row.append(El('span', { className: 'automated', textContent: 'automated' }));
        return row;
    }
    const [min, max] = KnobRange(pin);
    const wired = wires.some((w) => w.to === `${module.name}.${pin.name}`);
    let value = pin.default;
    if (typeof setting === 'number') value = setting;
    else if (setting === undefined && wired) value = 0;
    const range = El('input', { type: 'range', min, max, step: (max - min) / 1000 });
    range.value = String(Number.isFinite(value) ? value : pin.default);
    const number = El('input', { id, className: 'num', type: 'text', value: FormatNumber(value), title: `${min} to ${max}, default ${pin.default}` });
    range.addEventListener('input', () => {
        number.value = FormatNumber(Number(range.value));
        SetInput(moduleIndex, pin, Number(range.value));
    });
    number.addEventListener('change', () => {
        const parsed = ParseNumber(number.value);
        if (parsed === null) {
            number.value = FormatNumber(value);
            return;
        }
        if (Number.isFinite(parsed)) range.value = String(parsed);
        SetInput(moduleIndex, pin, parsed);
    });
    const wireFrom = El('select', { className: 'wire-from', title: 'take this input from an output' });
    wireFrom.append(El('option', { value: '', textContent: '⇐' }));
    for (const choice of OutputChoices(module.name)) wireFrom.append(El('option', { value: choice, textContent: choice }));
    wireFrom.addEventListener('change', () => {
        const from = wireFrom.value;
        if (!from) return;
        Change(() => state.engine.Connect(state.mirror, from, `${module.name}.${pin.name}`, 1), true);
    });
    row.append(range, number, wireFrom);
    const chips = El('div', { className: 'wires' });
    if (setting && typeof setting === 'object') chips.append(El('span', { className: 'automated', textContent: 'automated (the knob replaces it)' }));
    for (const wire of wires) {
        if (wire.to !== `${module.name}.${pin.name}`) continue;
        const gain = El('input', { type: 'text', value: FormatNumber(wire.gain), title: 'gain' });
        gain.addEventListener('change', () => {
            const g = ParseNumber(gain.value);
            if (g === null) return;
            Change(() => {
                state.engine.Disconnect(state.mirror, wire.from, wire.to);
                state.engine.Connect(state.mirror, wire.from, wire.to, g);
            }, true);
        });
        const remove = El('button', { type: 'button', textContent: '×', title: 'remove the wire' });
        remove.addEventListener('click', () => Change(() => state.engine.Disconnect(state.mirror, wire.from, wire.to), true));
        chips.append(El('span', { className: 'wire' }, `⇐ ${wire.from}, gain`, gain, remove));
    }
    if (chips.childElementCount) row.append(chips);
    return row;
}

function BuildModules() {
    const box = $('modules');
    box.replaceChildren();
    const wires = WiresOf(state.patch);
    state.info.modules.forEach((module, moduleIndex) => {
        const description = state.modules.get(module.library);
        const card = El('div', { className: 'module' });
        card.dataset.module = module.name;
        const remove = El('button', { type: 'button', className: 'remove', textContent: '×', title: `remove ${module.name}` });
        remove.addEventListener('click', () => Change(() => state.engine.RemoveModule(state.mirror, module.name), true));
        card.append(El('header', {}, El('h3', { textContent: module.name }), El('span', { className: 'library', textContent: module.library }), remove));
        const inputs = InputsOf(state.patch, module.name);
        for (const pin of description.pins) {
            if (pin.direction === 'input') card.append(PinControl(moduleIndex, module, pin, inputs, wires));
        }
        const outputs = description.pins.filter((p) => p.direction === 'output').map((p) => p.name);
        if (outputs.length) card.append(El('div', { className: 'outputs', textContent: `outputs: ${outputs.join(', ')}` }));
        box.append(card);
    });
}

function AddModule() {
    const library = $('add-library').value;
    let name = library;
    for (let n = 2; ModuleIndex(name) >= 0; ++n) name = `${library}${n}`;
    Change(() => state.engine.AddModule(state.mirror, name, library), true);
}

// ---- Traces -------------------------------------------------------------------
function TracePins() {
    const pins = [];
    state.info.modules.forEach((m, moduleIndex) => {
        for (const pin of state.modules.get(m.library).pins) {
            if (pin.type === 'audio') pins.push({ label: `${m.name}.${pin.name}`, module: moduleIndex, pin: pin.index, output: pin.direction === 'output', library: m.library });
        }
    });
    return pins;
}

function BuildTraceChoices() {
    const select = $('trace-pin');
    const previous = select.value;
    select.replaceChildren();
    const pins = TracePins();
    for (const p of pins) select.append(El('option', { value: p.label, textContent: p.label + (p.output ? '' : ' (input)') }));
    // What is heard first: the signal of the first audio channel, else an output.
    const heard = pins.find((p) => state.info.channels.some((c) => c === p.label || c.signal === p.label));
    const firstOutput = heard || pins.find((p) => p.output && p.library !== 'vimbel') || pins.find((p) => p.output);
    select.value = pins.some((p) => p.label === previous) ? previous : firstOutput?.label || '';
    const vimbel = pins.find((p) => p.library === 'vimbel' && p.output);
    $('contour-view').hidden = !vimbel;
    if (vimbel) $('contour-title').textContent = `${vimbel.label.split('.')[0]}: vimbel's contour (8 s)`;
}

function SendTraces() {
    if (!state.node || !state.info) return;
    const pins = TracePins();
    const traces = [];
    const chosen = pins.find((p) => p.label === $('trace-pin').value);
    if (chosen) traces.push({ module: chosen.module, pin: chosen.pin, step: Number($('trace-window').value) });
    const vimbel = pins.find((p) => p.library === 'vimbel' && p.output);
    if (vimbel) traces.push({ module: vimbel.module, pin: vimbel.pin, step: 344 });
    state.node.port.postMessage({ type: 'traces', traces });
}

// Draws the last `filled` of the points, the newest at the right edge.
function DrawTrace(canvas, allPoints, filled) {
    const points = allPoints.subarray(allPoints.length - Math.max(2, filled));
    const x0 = 1 - points.length / allPoints.length;
    const g = canvas.getContext('2d');
    const w = canvas.width;
    const h = canvas.height;
    g.fillStyle = '#000';
    g.fillRect(0, 0, w, h);
    let lo = 0;
    let hi = 0;
    for (const v of points) if (Number.isFinite(v)) { lo = Math.min(lo, v); hi = Math.max(hi, v); }
    const span = hi - lo || 1;
    const y = (v) => h - 4 - ((v - lo) / span) * (h - 8);
    g.strokeStyle = '#444';
    g.beginPath();
    g.moveTo(0, y(0));
    g.lineTo(w, y(0));
    g.stroke();
    g.strokeStyle = '#5fb3f0';
    g.beginPath();
    points.forEach((v, i) => {
        const x = (x0 + (i / (points.length - 1)) * (1 - x0)) * w;
        if (i === 0) g.moveTo(x, y(Number.isFinite(v) ? v : 0));
        else g.lineTo(x, y(Number.isFinite(v) ? v : 0));
    });
    g.stroke();
    g.fillStyle = '#9aa0ad';
    g.font = '11px sans-serif';
    g.fillText(FormatNumber(hi), 4, 12);
    g.fillText(FormatNumber(lo), 4, h - 4);
}

// ---- Panels: the panel objects live on the page, their modules in the worklet.
function OpenPanels() {
    for (const panel of state.panels) state.engine.PanelClose(panel.id);
    state.panels = [];
    const box = $('panels');
    box.replaceChildren();
    state.info.modules.forEach((m, moduleIndex) => {
        if (!m.panel) return;
        const id = state.engine.PanelOpen(m.library);
        const canvas = El('canvas', { className: 'panel', width: 100, height: 100 });
        canvas.dataset.module = m.name;
        box.append(El('div', { className: 'view' }, El('h2', { textContent: `${m.name}: ${m.library}'s panel` }), canvas));
        state.panels.push({ module: moduleIndex, id, canvas, dirty: false });
    });
}

function OnPanelMessage(message) {
    const panel = state.panels.find((p) => p.module === message.module);
    if (!panel) return;
    state.engine.PanelDeliver(panel.id, message.bytes.subarray(0, message.size));
    panel.dirty = true;
    // The panel's answers ("ack") go back at once, so the module keeps sending.
    const answers = state.engine.PanelMessages(panel.id);
    if (answers && state.node) state.node.port.postMessage({ type: 'panel-post', module: panel.module, bytes: answers });
}

function PaintPanels() {
    for (const panel of state.panels) {
        if (!panel.dirty) continue;
        panel.dirty = false;
        const picture = state.engine.PanelPaint(panel.id, true);
        if (!picture) continue;
        if (panel.canvas.width !== picture.width) panel.canvas.width = picture.width;
        if (panel.canvas.height !== picture.height) panel.canvas.height = picture.height;
        const image = new ImageData(new Uint8ClampedArray(picture.rgba.buffer), picture.width, picture.height);
        panel.canvas.getContext('2d').putImageData(image, 0, 0);
        const answers = state.engine.PanelMessages(panel.id);
        if (answers && state.node) state.node.port.postMessage({ type: 'panel-post', module: panel.module, bytes: answers });
    }
}

function Frame() {
    requestAnimationFrame(Frame);
    PaintPanels();
    if (state.traceData[0]) DrawTrace($('trace'), state.traceData[0], state.traceFilled[0]);
    if (state.traceData[1]) DrawTrace($('contour'), state.traceData[1], state.traceFilled[1]);
}

// ---- Audio ---------------------------------------------------------------------
// Makes sure the audio runs (a context already there is resumed, never
// stopped): the keyboard, a new sample rate and the tests call it any number
// of times, also while a start is still on its way.
async function StartAudio() {
    if (state.opening) await state.opening;
    if (state.context) {
        if (state.context.state !== 'running') await state.context.resume();
        UpdateAudioButton();
        return;
    }
    state.opening = OpenAudio();
    try {
        await state.opening;
    } finally {
        state.opening = null;
    }
}

// A new audio context at the patch's rate with the worklet on the patch.
async function OpenAudio() {
    const context = new AudioContext({ sampleRate: state.info.sample_rate, latencyHint: 'interactive' });
    state.context = context;
    await context.audioWorklet.addModule('worklet.js');
    const node = new AudioWorkletNode(context, 'vorla-processor', {
        numberOfInputs: 0,
        numberOfOutputs: 1,
        outputChannelCount: [2],
        processorOptions: { wasm: state.wasm, loader: state.loader, patch: state.engine.Patch(state.mirror), blockSize: LIVE_BLOCK },
    });
    node.port.onmessage = (event) => OnAudioMessage(event.data);
    state.analyser = new AnalyserNode(context, { fftSize: 2048 });
    node.connect(state.analyser);
    node.connect(context.destination);
    state.node = node;
    SendTraces();
    await context.resume();
    context.onstatechange = UpdateAudioButton;
    UpdateAudioButton();
}

// The audio button: stops running audio, else starts it.
async function ToggleAudio() {
    if (state.context && state.context.state === 'running') {
        await state.context.suspend();
        UpdateAudioButton();
        return;
    }
    await StartAudio();
}

function UpdateAudioButton() {
    const on = state.context && state.context.state === 'running';
    $('audio-button').textContent = on ? 'Stop audio' : 'Start audio';
    $('audio-button').classList.toggle('on', !!on);
}

function OnAudioMessage(message) {
    switch (message.type) {
        case 'panel':
            OnPanelMessage(message);
            break;
        case 'trace':
            state.traceData = message.points;
            state.traceFilled = message.filled;
            break;
        case 'load':
            state.busy.ms += message.busy_ms;
            state.busy.frames += message.frames;
            if (state.busy.frames >= state.info.sample_rate * 2) {
                const share = state.busy.ms / 1000 / (state.busy.frames / state.context.sampleRate);
                $('load').textContent = `audio thread: ${(share * 100).toFixed(1)} % of real time`;
                state.busy = { ms: 0, frames: 0 };
            }
            break;
        case 'error':
            // The audio thread closed its engine: say so and start it clean.
            ShowMessage(`The audio stopped: ${message.text}. It starts again from the patch.`, true);
            state.errors += 1;
            SendPatchToAudio();
            break;
        case 'open-failed':
            ShowMessage(`The audio thread could not open the patch: ${message.text}`, true);
            break;
    }
}

// The output level the analyser sees: the largest magnitude in its window.
function Level() {
    if (!state.analyser) return 0;
    const samples = new Float32Array(state.analyser.fftSize);
    state.analyser.getFloatTimeDomainData(samples);
    let peak = 0;
    for (const v of samples) peak = Math.max(peak, Math.abs(v));
    return peak;
}

// ---- Notes -------------------------------------------------------------------------
function GateModules() {
    const list = [];
    state.info.modules.forEach((m, index) => {
        if (state.modules.get(m.library).pins.some((p) => p.direction === 'input' && p.name === 'gate')) list.push(index);
    });
    return list;
}

function Note(note, velocity) {
    // A key before the audio runs starts it and plays once it runs.
    if (!state.node) {
        state.starting =
            state.starting ||
            StartAudio().finally(() => {
                state.starting = null;
            });
        // Played once the audio runs; a start that failed drops the note.
        state.starting.then(() => {
            if (state.node) Note(note, velocity);
        });
        return;
    }
    const modules = GateModules();
    // The engine gives a played module's gate, pitch and amp inputs settings
    // at its first note, building the patch again, which would let go of the
    // keys other modules hold: so before the first key every played module
    // hears a release, which changes nothing else.
    const notes = state.keyboardReady ? [] : modules.map((module) => ({ module, note, velocity: 0 }));
    state.keyboardReady = true;
    for (const module of modules) notes.push({ module, note, velocity });
    for (const n of notes) {
        try {
            state.engine.Note(state.mirror, n.module, n.note, n.velocity); // checks it
        } catch (error) {
            ShowMessage(error.message, true);
            return;
        }
        if (state.node) state.node.port.postMessage({ type: 'note', ...n });
    }
}

// ---- Files -----------------------------------------------------------------------------
function Download(bytes, name, type) {
    const url = URL.createObjectURL(new Blob([bytes], { type }));
    const link = El('a', { href: url, download: name });
    document.body.append(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(url), 10000);
}

// The longest patch the page renders to a file: longer ones would hold the
// page (and its memory) for minutes; `vorla render` renders them.
const LONGEST_RENDER_SECONDS = 600;

function RenderWav() {
    if (!(state.info.duration <= LONGEST_RENDER_SECONDS)) {
        ShowMessage(`${state.patchName}: ${state.info.duration} s is too long to render in the page (at most ${LONGEST_RENDER_SECONDS} s); vorla render renders it`, true);
        return;
    }
    try {
        Download(state.engine.RenderWav(state.engine.Patch(state.mirror)), `${state.patchName}.wav`, 'audio/wav');
    } catch (error) {
        ShowMessage(error.message, true);
    }
}

// Renders a patch text in an OfflineAudioContext through the same worklet,
// with the engine opened for `blockSize` frames (0: the file's own). Answers
// the channels and the time the worklet's process() took.
async function RenderOffline(text, blockSize = 0) {
    const id = state.engine.Open(text, blockSize);
    const info = state.engine.Info(id);
    state.engine.Close(id);
    const channels = Math.max(1, info.channels.length);
    const context = new OfflineAudioContext(channels, info.total_frames, info.sample_rate);
    await context.audioWorklet.addModule('worklet.js');
    const node = new AudioWorkletNode(context, 'vorla-processor', {
        numberOfInputs: 0,
        numberOfOutputs: 1,
        outputChannelCount: [channels],
        processorOptions: { wasm: state.wasm, loader: state.loader, patch: text, blockSize },
    });
    const busy = { ms: 0, frames: 0, errors: [] };
    const opened = new Promise((resolve) => {
        node.port.onmessage = (event) => {
            const m = event.data;
            if (m.type === 'opened') {
                busy.clock = m.clock;
                resolve();
            }
            else if (m.type === 'load') { busy.ms += m.busy_ms; busy.frames += m.frames; }
            else if (m.type === 'error' || m.type === 'open-failed') { busy.errors.push(m.text); resolve(); }
        };
    });
    node.connect(context.destination);
    await opened;
    const buffer = await context.startRendering();
    await new Promise((resolve) => setTimeout(resolve, 50));
    const result = [];
    for (let c = 0; c < buffer.numberOfChannels; ++c) result.push(buffer.getChannelData(c));
    return { channels: result, sampleRate: info.sample_rate, busy };
}

// ---- Start -------------------------------------------------------------------------------
// Loads a demo patch, a page patch or one module; answers (a promise of)
// whether the patch was taken, once it is loaded.
function ChoosePatch(value) {
    const [kind, name] = value.split(':');
    $('patch-select').value = value;
    if (kind === 'example') {
        return fetch(`examples/${name}.json`)
            .then((r) => {
                if (!r.ok) throw new Error(`examples/${name}.json: ${r.status} ${r.statusText}`);
                return r.text();
            })
            .then((text) => LoadPatchText(text, `${name}.json`))
            .catch((error) => {
                ShowMessage(error.message, true);
                return false;
            });
    }
    if (kind === 'page') return Promise.resolve(LoadPatchText(JSON.stringify(PagePatches[name].patch, null, 2), `${name}.json`));
    if (kind === 'module')
        return Promise.resolve(LoadPatchText(JSON.stringify(ModulePatch(state.modules.get(name)), null, 2), `${name}.json`));
    return Promise.resolve(false);
}

// URL parameters: patch=<choice> (e.g. example:koptra-scope, module:vimbel,
// page:voice) and module.pin=value for any input (numbers, "nan", "inf").
function ApplyUrlSettings(params) {
    for (const [key, text] of params) {
        const dot = key.indexOf('.');
        if (dot < 0) continue;
        const moduleIndex = ModuleIndex(key.slice(0, dot));
        const module = state.info.modules[moduleIndex];
        const pin = module && state.modules.get(module.library).pins.find((p) => p.name === key.slice(dot + 1) && p.direction === 'input');
        if (!pin) {
            ShowMessage(`URL parameter ${key}: no such input`, true);
            continue;
        }
        let value = ParseNumber(text);
        if (pin.type === 'list') value = pin.entries.find((e) => e.text === text)?.value ?? value;
        if (value === null) {
            ShowMessage(`URL parameter ${key}: "${text}" is not a number`, true);
            continue;
        }
        SetInput(moduleIndex, pin, value, `URL parameter ${key}`);
    }
}

async function Main() {
    const [wasm, loader, examples] = await Promise.all([
        fetch('vorla_engine.wasm').then((r) => r.arrayBuffer()),
        fetch('vorla_engine.js').then((r) => r.text()),
        fetch('examples/index.json').then((r) => r.json()),
    ]);
    state.wasm = wasm;
    state.loader = loader;
    state.engine = await LoadEngine(wasm.slice(0), loader);
    for (const m of state.engine.Modules()) state.modules.set(m.name, m);
    state.examples = examples;

    const select = $('patch-select');
    const group = (label) => select.appendChild(El('optgroup', { label }));
    const mine = group('Play');
    for (const [name, p] of Object.entries(PagePatches)) mine.append(El('option', { value: `page:${name}`, textContent: p.title }));
    const demos = group('Demo patches');
    for (const name of examples) demos.append(El('option', { value: `example:${name}`, textContent: name }));
    const single = group('One module');
    for (const name of state.modules.keys()) {
        single.append(El('option', { value: `module:${name}`, textContent: name }));
        $('add-library').append(El('option', { value: name, textContent: name }));
    }

    const params = new URLSearchParams(location.search);
    const choice = params.get('patch') || 'page:voice';
    select.value = choice;
    try {
        await ChoosePatch(choice);
    } catch (error) {
        ShowMessage(`URL parameter patch=${choice}: ${error.message}`, true);
    }
    if (!state.mirror) await ChoosePatch('page:voice');
    ApplyUrlSettings(params);

    select.addEventListener('change', () => ChoosePatch(select.value));
    $('audio-button').addEventListener('click', ToggleAudio);
    $('add-button').addEventListener('click', AddModule);
    $('save-button').addEventListener('click', () => Download(state.engine.Patch(state.mirror), `${state.patchName}.json`, 'application/json'));
    $('render-button').addEventListener('click', RenderWav);
    $('load-input').addEventListener('change', async (event) => {
        const file = event.target.files[0];
        if (file) LoadPatchText(await file.text(), file.name);
        event.target.value = '';
    });
    $('trace-pin').addEventListener('change', SendTraces);
    $('trace-window').addEventListener('change', SendTraces);
    new Keyboard($('keyboard'), Note);
    requestAnimationFrame(Frame);

    state.errors = 0;
    window.vorlaPage = {
        ready: true,
        state,
        StartAudio,
        LoadPatchText,
        ChoosePatch,
        Patch: () => state.engine.Patch(state.mirror),
        Level,
        Note,
        RenderOffline,
        Fault: () => state.node && state.node.port.postMessage({ type: 'fault' }),
    };
}

Main().catch((error) => ShowMessage(`The page could not start: ${error.message}`, true));
