// The WebAssembly engine as the page and the AudioWorklet use it: loads the
// engine module from its bytes and wraps its C functions (engine_api.h) in
// JavaScript calls that take and give strings, JSON and typed arrays.
//
// Threading: one EngineModule belongs to the thread that made it (the page's
// or the AudioWorklet's); nothing here is shared. Runs in AudioWorkletGlobalScope
// too, which has no DOM, cannot fetch or import classic scripts and, in some
// browsers, has no TextEncoder/TextDecoder, so the UTF-8 conversion is
// written out here.

export const VORLA_WEB_OK = 0;

// Loads the engine from the bytes of vorla_engine.wasm and the text of its
// loader vorla_engine.js (a classic script defining createVorlaEngine): the
// page fetches both and posts them to the worklet, which cannot fetch.
export async function LoadEngine(wasmBytes, loaderText) {
    const createVorlaEngine = new Function(`${loaderText}\nreturn createVorlaEngine;`)();
    const module = await createVorlaEngine({
        wasmBinary: wasmBytes,
        print: () => {},
        printErr: () => {},
    });
    return new EngineModule(module);
}

function EncodeUtf8(text) {
    const bytes = [];
    for (const ch of text) {
        let c = ch.codePointAt(0);
        if (c < 0x80) bytes.push(c);
        else if (c < 0x800) bytes.push(0xc0 | (c >> 6), 0x80 | (c & 63));
        else if (c < 0x10000) bytes.push(0xe0 | (c >> 12), 0x80 | ((c >> 6) & 63), 0x80 | (c & 63));
        else bytes.push(0xf0 | (c >> 18), 0x80 | ((c >> 12) & 63), 0x80 | ((c >> 6) & 63), 0x80 | (c & 63));
    }
    return bytes;
}

export class EngineModule {
    constructor(module) {
        this.m_module = module;
    }

    // The engine's memory as bytes and floats; fetched on every use because the
    // views are replaced when the memory grows.
    Heap8() {
        return this.m_module.HEAPU8;
    }
    HeapF32() {
        return this.m_module.HEAPF32;
    }

    Text(pointer) {
        if (!pointer) return '';
        const heap = this.Heap8();
        let text = '';
        let i = pointer;
        while (heap[i] !== 0) {
            let c = heap[i++];
            if (c >= 0xf0) c = ((c & 7) << 18) | ((heap[i++] & 63) << 12) | ((heap[i++] & 63) << 6) | (heap[i++] & 63);
            else if (c >= 0xe0) c = ((c & 15) << 12) | ((heap[i++] & 63) << 6) | (heap[i++] & 63);
            else if (c >= 0xc0) c = ((c & 31) << 6) | (heap[i++] & 63);
            text += String.fromCodePoint(c);
        }
        return text;
    }

    // Calls `call` with a NUL-terminated copy of `text` in the engine's memory.
    WithText(text, call) {
        const bytes = EncodeUtf8(text);
        const pointer = this.m_module._malloc(bytes.length + 1);
        try {
            const heap = this.Heap8();
            heap.set(bytes, pointer);
            heap[pointer + bytes.length] = 0;
            return call(pointer);
        } finally {
            this.m_module._free(pointer);
        }
    }

    // Calls `call` with a copy of `bytes` (a Uint8Array) in the engine's memory.
    WithBytes(bytes, call) {
        const pointer = this.m_module._malloc(Math.max(1, bytes.length));
        try {
            this.Heap8().set(bytes, pointer);
            return call(pointer, bytes.length);
        } finally {
            this.m_module._free(pointer);
        }
    }

    Error() {
        return this.Text(this.m_module._vorla_web_error());
    }

    // Throws the engine's error text when `code` is an error code.
    Check(code) {
        if (code < 0) throw new Error(this.Error() || `engine error ${code}`);
        return code;
    }

    Modules() {
        return JSON.parse(this.Text(this.m_module._vorla_web_modules()));
    }

    // ---- Engines
    Open(patchText, blockSize) {
        const id = this.WithText(patchText, (p) => this.m_module._vorla_web_engine_open(p, blockSize));
        if (!id) throw new Error(this.Error() || 'the patch could not be opened');
        return id;
    }
    Close(id) {
        this.m_module._vorla_web_engine_close(id);
    }
    Info(id) {
        return JSON.parse(this.Text(this.m_module._vorla_web_engine_info(id)));
    }
    Patch(id) {
        return this.Text(this.m_module._vorla_web_engine_patch(id));
    }
    SetValue(id, module, pin, tenths) {
        return this.Check(this.m_module._vorla_web_engine_set_value(id, module, pin, tenths));
    }
    SetList(id, module, pin, value) {
        return this.Check(this.m_module._vorla_web_engine_set_list(id, module, pin, value));
    }
    Connect(id, from, to, gain) {
        return this.WithText(from, (f) =>
            this.WithText(to, (t) => this.Check(this.m_module._vorla_web_engine_connect(id, f, t, gain))),
        );
    }
    Disconnect(id, from, to) {
        return this.WithText(from, (f) =>
            this.WithText(to, (t) => this.Check(this.m_module._vorla_web_engine_disconnect(id, f, t))),
        );
    }
    AddModule(id, name, library) {
        return this.WithText(name, (n) =>
            this.WithText(library, (l) => this.Check(this.m_module._vorla_web_engine_add_module(id, n, l))),
        );
    }
    RemoveModule(id, name) {
        return this.WithText(name, (n) => this.Check(this.m_module._vorla_web_engine_remove_module(id, n)));
    }
    Note(id, module, note, velocity) {
        return this.Check(this.m_module._vorla_web_engine_note(id, module, note, velocity));
    }
    PanelPost(id, module, bytes) {
        return this.WithBytes(bytes, (p, n) => this.Check(this.m_module._vorla_web_engine_panel_post(id, module, p, n)));
    }

    // ---- Panels (page side)
    PanelOpen(library) {
        const id = this.WithText(library, (l) => this.m_module._vorla_web_panel_open(l, 0, 0));
        if (!id) throw new Error(this.Error() || `no panel for ${library}`);
        return id;
    }
    PanelClose(panel) {
        this.m_module._vorla_web_panel_close(panel);
    }
    PanelDeliver(panel, bytes) {
        return this.WithBytes(bytes, (p, n) => this.Check(this.m_module._vorla_web_panel_deliver(panel, p, n)));
    }
    // Paints when the panel asked for it; answers the RGBA pixels then, else null.
    PanelPaint(panel, erase) {
        if (this.Check(this.m_module._vorla_web_panel_paint(panel, erase ? 1 : 0)) !== 1) return null;
        const width = this.m_module._vorla_web_panel_width(panel);
        const height = this.m_module._vorla_web_panel_height(panel);
        const pointer = this.m_module._vorla_web_panel_pixels(panel);
        return { width, height, rgba: this.Heap8().slice(pointer, pointer + width * height * 4) };
    }
    PanelMessages(panel) {
        const size = this.m_module._vorla_web_panel_messages_size(panel);
        if (size <= 0) return null;
        const pointer = this.m_module._vorla_web_panel_messages(panel);
        return this.Heap8().slice(pointer, pointer + size);
    }

    // ---- Whole renders: the WAV file `vorla render` would write.
    RenderWav(patchText, output = 0) {
        const size = this.WithText(patchText, (p) => this.m_module._vorla_web_render_wav(p, output));
        if (size <= 0) throw new Error(this.Error() || 'the render failed');
        const pointer = this.m_module._vorla_web_wav_bytes();
        return this.Heap8().slice(pointer, pointer + size);
    }

    // The raw functions, for the audio thread's allocation-free path.
    get Raw() {
        return this.m_module;
    }
}
