// The audio thread: an AudioWorkletProcessor that runs a patch in the engine,
// block by block, and hands the browser its audio channels in 128-frame quanta.
//
// Messages from the page (port): "open" a patch text (engine opened for the
// given block size: 128 live, the file's own for an exact render), live changes
// ("value", "list", "connect", "disconnect", "add", "remove", "note"), panel
// messages for a module ("panel-post"), the pins to trace ("traces") and
// "fault" (makes the next quantum fail, so the recovery path can be tried).
// Messages to the page: "opened" (the engine's info), "error" (a failure, with
// its text; the engine is closed and the page opens it again), "panel" (the
// messages a module sent to its panel), "trace" (the traced pins' latest
// points), "load" (the time process() took, as a share of real time).
//
// process() allocates nothing on its usual path and lets no exception out: the
// engine's run allocates nothing, the samples are copied from the engine's
// memory by index, and the messages it posts are objects made when the patch
// opened, filled in place (posting copies them).
import { LoadEngine } from './engine.js';

const TRACE_POINTS = 1024;
const MESSAGE_INTERVAL_FRAMES = 2048; // about 21 posts a second at 44.1 kHz
const PANEL_BUFFER_BYTES = 4096;

// The clock for the time process() takes: performance.now() where the worklet
// scope has it (Chromium's does), else Date.now(), whose whole milliseconds
// still sum to the right total over many quanta.
const HAS_PERFORMANCE_NOW = !!(globalThis.performance && typeof globalThis.performance.now === 'function');
const Now = HAS_PERFORMANCE_NOW ? () => globalThis.performance.now() : () => Date.now();

class VorlaProcessor extends AudioWorkletProcessor {
    constructor(options) {
        super();
        this.m_engine = null; // EngineModule
        this.m_id = 0;
        this.m_blockFrames = 128;
        this.m_position = 0; // the next frame of the last run to hand out
        this.m_available = 0; // frames of the last run
        this.m_channels = 0;
        this.m_panelModules = [];
        this.m_panelMessages = [];
        this.m_traces = [];
        this.m_traceMessage = { type: 'trace', points: [], filled: [] };
        this.m_framesSincePost = 0;
        this.m_fault = false;
        this.m_failed = false;
        this.m_busyMs = 0;
        this.m_busyFrames = 0;
        this.m_loadMessage = { type: 'load', busy_ms: 0, frames: 0 };
        this.port.onmessage = (event) => this.OnMessage(event.data);
        const o = options.processorOptions || {};
        this.m_wasm = o.wasm;
        this.m_loader = o.loader;
        this.Load(() => {
            if (o.patch !== undefined) this.OpenPatch(o.patch, o.blockSize ?? 128);
        });
    }

    // Makes a new engine instance from the bytes the page posted, then calls `then`.
    Load(then) {
        this.m_engine = null;
        this.m_ready = LoadEngine(this.m_wasm, this.m_loader).then((engine) => {
            this.m_engine = engine;
            then();
        });
        this.m_ready.catch((error) => this.port.postMessage({ type: 'error', text: String(error) }));
    }

    OpenPatch(text, blockSize) {
        this.ClosePatch();
        try {
            this.m_id = this.m_engine.Open(text, blockSize);
        } catch (error) {
            this.port.postMessage({ type: 'open-failed', text: error.message });
            return;
        }
        const info = this.m_engine.Info(this.m_id);
        this.m_blockFrames = info.block_size;
        this.m_channels = this.m_engine.Raw._vorla_web_engine_channel_count(this.m_id);
        this.m_position = 0;
        this.m_available = 0;
        this.m_failed = false;
        this.m_panelModules = [];
        this.m_panelMessages = [];
        info.modules.forEach((module, index) => {
            if (module.panel) {
                this.m_panelModules.push(index);
                this.m_panelMessages.push({ type: 'panel', module: index, size: 0, bytes: new Uint8Array(PANEL_BUFFER_BYTES) });
            }
        });
        this.SetTraces(this.m_traces.map((t) => ({ module: t.module, pin: t.pin, step: t.step })));
        this.port.postMessage({ type: 'opened', info, clock: HAS_PERFORMANCE_NOW ? 'performance.now' : 'Date.now' });
    }

    ClosePatch() {
        if (this.m_id) this.m_engine.Close(this.m_id);
        this.m_id = 0;
    }

    // Each trace keeps the last TRACE_POINTS points of a pin, one every `step` frames.
    SetTraces(list) {
        this.m_traces = list.map((t) => ({
            module: t.module,
            pin: t.pin,
            step: Math.max(1, Math.floor(t.step || 1)),
            countdown: 0,
            write: 0,
            filled: 0, // points written so far, up to TRACE_POINTS
            ring: new Float32Array(TRACE_POINTS),
            out: new Float32Array(TRACE_POINTS),
        }));
        this.m_traceMessage.points = this.m_traces.map((t) => t.out);
        this.m_traceMessage.filled = this.m_traces.map(() => 0);
    }

    OnMessage(message) {
        if (!this.m_engine) {
            this.m_ready.then(() => this.OnMessage(message));
            return;
        }
        const engine = this.m_engine;
        try {
            switch (message.type) {
                case 'open':
                    this.OpenPatch(message.patch, message.blockSize ?? 128);
                    return;
                case 'traces':
                    this.SetTraces(message.traces);
                    return;
                case 'fault':
                    this.m_fault = true;
                    return;
            }
            if (!this.m_id) return;
            const id = this.m_id;
            switch (message.type) {
                case 'value':
                    engine.SetValue(id, message.module, message.pin, message.tenths);
                    break;
                case 'list':
                    engine.SetList(id, message.module, message.pin, message.value);
                    break;
                case 'note':
                    engine.Note(id, message.module, message.note, message.velocity);
                    break;
                case 'panel-post':
                    engine.PanelPost(id, message.module, message.bytes);
                    break;
                default:
                    // Structural changes rebuild the engine: the page sends
                    // the changed patch as a whole ("open").
                    break;
            }
        } catch (error) {
            this.port.postMessage({ type: 'error', text: error.message });
        }
    }

    // After a failed run the engine closes the patch; after an exception
    // (a trap of the WebAssembly machine, e.g. a module's assertion) the
    // instance may be left in any state, so it is dropped and a new one made.
    // Either way the page is told and opens the patch again.
    Fail(text, exception) {
        this.m_failed = true;
        if (exception) {
            this.m_id = 0;
            this.Load(() => {});
        } else {
            this.ClosePatch();
        }
        this.port.postMessage({ type: 'error', text });
    }

    // After a run: panel messages and trace points.
    AfterRun(frames) {
        const raw = this.m_engine.Raw;
        const heap = this.m_engine.Heap8();
        for (let i = 0; i < this.m_panelModules.length; ++i) {
            const module = this.m_panelModules[i];
            const size = raw._vorla_web_engine_panel_size(this.m_id, module);
            if (size <= 0) continue;
            const message = this.m_panelMessages[i];
            if (message.bytes.length < size) message.bytes = new Uint8Array(size);
            const pointer = raw._vorla_web_engine_panel_bytes(this.m_id, module);
            const bytes = message.bytes; // copied by index: a subarray would be a new object
            for (let b = 0; b < size; ++b) bytes[b] = heap[pointer + b];
            message.size = size;
            this.port.postMessage(message);
        }
        const floats = this.m_engine.HeapF32();
        for (let i = 0; i < this.m_traces.length; ++i) {
            const t = this.m_traces[i];
            const pointer = raw._vorla_web_engine_pin_samples(this.m_id, t.module, t.pin);
            if (!pointer) continue;
            const base = pointer >> 2;
            for (let f = t.countdown; f < frames; f += t.step) {
                t.ring[t.write] = floats[base + f];
                t.write = (t.write + 1) % TRACE_POINTS;
                if (t.filled < TRACE_POINTS) ++t.filled;
                t.countdown = f + t.step - frames;
            }
        }
        this.m_framesSincePost += frames;
        if (this.m_framesSincePost >= MESSAGE_INTERVAL_FRAMES) {
            this.m_framesSincePost = 0;
            for (let i = 0; i < this.m_traces.length; ++i) {
                const t = this.m_traces[i];
                for (let p = 0; p < TRACE_POINTS; ++p) t.out[p] = t.ring[(t.write + p) % TRACE_POINTS];
                this.m_traceMessage.filled[i] = t.filled;
            }
            if (this.m_traces.length) this.port.postMessage(this.m_traceMessage);
            this.m_loadMessage.busy_ms = this.m_busyMs;
            this.m_loadMessage.frames = this.m_busyFrames;
            this.port.postMessage(this.m_loadMessage);
            this.m_busyMs = 0;
            this.m_busyFrames = 0;
        }
    }

    process(inputs, outputs) {
        const out = outputs[0];
        const frames = out[0].length;
        if (!this.m_id || this.m_failed) {
            for (let c = 0; c < out.length; ++c) out[c].fill(0);
            return true;
        }
        const start = Now();
        try {
            if (this.m_fault) {
                this.m_fault = false;
                throw new Error('a fault injected by the page');
            }
            const raw = this.m_engine.Raw;
            let done = 0;
            while (done < frames) {
                if (this.m_position >= this.m_available) {
                    const code = raw._vorla_web_engine_run(this.m_id, this.m_blockFrames);
                    if (code !== 0) {
                        this.Fail(this.m_engine.Error() || `the engine failed (${code})`);
                        for (let c = 0; c < out.length; ++c) out[c].fill(0, done);
                        return true;
                    }
                    this.m_position = 0;
                    this.m_available = this.m_blockFrames;
                    this.AfterRun(this.m_blockFrames);
                }
                const take = Math.min(frames - done, this.m_available - this.m_position);
                const floats = this.m_engine.HeapF32();
                for (let c = 0; c < out.length; ++c) {
                    const target = out[c];
                    if (c >= this.m_channels) {
                        target.fill(0, done, done + take);
                        continue;
                    }
                    const base = (raw._vorla_web_engine_channel(this.m_id, c) >> 2) + this.m_position;
                    for (let f = 0; f < take; ++f) target[done + f] = floats[base + f];
                }
                done += take;
                this.m_position += take;
            }
        } catch (error) {
            this.Fail(error && error.message ? error.message : String(error), true);
            for (let c = 0; c < out.length; ++c) out[c].fill(0);
        }
        this.m_busyMs += Now() - start;
        this.m_busyFrames += frames;
        return true;
    }
}

registerProcessor('vorla-processor', VorlaProcessor);
