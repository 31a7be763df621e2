// The page's own patches, in the `vorla render` format: a voice to play from
// the keyboards, and one module on its own.

// The demo voice without its gate pattern and pitch steps: the keyboard
// plays the envelope's gate and the voice's gate and pitch, and the envelope
// shapes the voice's loudness and filter (as the demo patch ovenda-voice does).
const VOICE = {
    title: 'Keyboard voice (ovenda + ruzoduru)',
    description: 'Play it from the keyboard: an ovenda envelope opens the filter of a ruzoduru voice and sets its loudness.',
    sample_rate: 44100,
    block_size: 128,
    duration: 10,
    modules: [
        { name: 'env', library: 'ovenda', inputs: { a: 1, d: 4.5, s: 4, r: 5 } },
        {
            name: 'voice',
            library: 'ruzoduru',
            inputs: { 'm index': 1.3, 'm scale': 3, 'm amt': 2, f: 3.5, q: 4, filter: 4, voices: 3, 'ph amt': 1, 'ph rate': 2 },
        },
    ],
    wires: [{ from: 'env.out', to: 'voice.f', gain: 0.55 }],
    audio: {
        file: 'voice.wav',
        channels: [
            { signal: 'voice.out 1', gain: 0.3, times: 'env.out' },
            { signal: 'voice.out 2', gain: 0.3, times: 'env.out' },
        ],
    },
};

export const PagePatches = {
    voice: { title: VOICE.title, patch: (({ title, ...patch }) => patch)(VOICE) },
};

// One module on its own, its outputs (up to two) as the audio channels.
export function ModulePatch(description) {
    const name = description.name;
    const outputs = description.pins.filter((p) => p.direction === 'output' && p.type === 'audio').slice(0, 2);
    const patch = {
        description: description.about || '',
        sample_rate: 44100,
        block_size: 128,
        duration: 10,
        modules: [{ name, library: name }],
    };
    if (outputs.length) patch.audio = { file: `${name}.wav`, channels: outputs.map((p) => `${name}.${p.name}`) };
    return patch;
}
