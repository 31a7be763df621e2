// Reading a patch file for the controls: the settings and wires in one form,
// knob ranges, and numbers typed by people.

// A number as typed: any JavaScript number text, or nan / inf / -inf (any
// case); null for text that is no number (the control keeps its value).
export function ParseNumber(text) {
    const t = String(text).trim().toLowerCase();
    if (t === '') return null;
    if (t === 'nan') return NaN;
    if (t === 'inf' || t === '+inf' || t === 'infinity' || t === '+infinity') return Infinity;
    if (t === '-inf' || t === '-infinity') return -Infinity;
    const value = Number(t);
    return Number.isNaN(value) ? null : value;
}

export function FormatNumber(value) {
    if (typeof value !== 'number') return String(value);
    if (Number.isNaN(value)) return 'nan';
    if (!Number.isFinite(value)) return value > 0 ? 'inf' : '-inf';
    return String(Math.round(value * 10000) / 10000);
}

// The knob's range: the pin's own where it gives one, otherwise -10 to 10,
// widened to take in the default (as the LV2 plug-ins' controls are).
export function KnobRange(pin) {
    let min = pin.min ?? -10;
    let max = pin.max ?? 10;
    if (pin.default < min) min = pin.default;
    if (pin.default > max) max = pin.default;
    return [min, max];
}

export function InputsOf(patch, moduleName) {
    return patch.modules.find((m) => m.name === moduleName)?.inputs || {};
}

// The wires of a patch as {from, to, gain}, whichever of its forms they use.
export function WiresOf(patch) {
    return (patch.wires || []).map((w) =>
        Array.isArray(w) ? { from: w[0], to: w[1], gain: w[2] ?? 1 } : { from: w.from, to: w.to, gain: w.gain ?? 1 },
    );
}
