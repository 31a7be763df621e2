// The keyboards: the computer's (A W S E D F T G Y H U J K, a row of white and
// black keys from C; Z and X shift the octave) and one drawn on the page, two
// octaves played by pointer. Both report each press and release as
// onNote(note, velocity), velocity 0 for a release; which note sounds while
// several are held is the engine's last-note rule.
const COMPUTER_KEYS = ['a', 'w', 's', 'e', 'd', 'f', 't', 'g', 'y', 'h', 'u', 'j', 'k'];
const BLACK = new Set([1, 3, 6, 8, 10]);
const WHITE_WIDTH = 36;
const VELOCITY = 100;

export class Keyboard {
    constructor(element, onNote, lowest = 60, octaves = 2) {
        this.m_onNote = onNote;
        this.m_octave = 60; // the note of the computer keyboard's A
        this.m_held = new Map(); // what holds a note (a key or a pointer) -> note
        this.m_keys = new Map(); // note -> element
        this.BuildKeys(element, lowest, octaves);
        window.addEventListener('keydown', (event) => this.OnKey(event, true));
        window.addEventListener('keyup', (event) => this.OnKey(event, false));
        window.addEventListener('blur', () => this.ReleaseAll());
    }

    BuildKeys(element, lowest, octaves) {
        let whites = 0;
        for (let note = lowest; note <= lowest + 12 * octaves; ++note) {
            const black = BLACK.has(note % 12);
            const key = document.createElement('div');
            key.className = `key ${black ? 'black' : 'white'}`;
            key.dataset.note = String(note);
            key.style.left = `${black ? whites * WHITE_WIDTH - 11 : whites * WHITE_WIDTH}px`;
            key.style.width = `${black ? 22 : WHITE_WIDTH}px`;
            if (!black) ++whites;
            const holder = `pointer-${note}`;
            key.addEventListener('pointerdown', (event) => {
                key.setPointerCapture(event.pointerId);
                this.Press(holder, note);
            });
            key.addEventListener('pointerup', () => this.Release(holder));
            key.addEventListener('pointercancel', () => this.Release(holder));
            element.append(key);
            this.m_keys.set(note, key);
        }
        element.style.width = `${whites * WHITE_WIDTH}px`;
    }

    OnKey(event, down) {
        const target = event.target;
        if (target && (target.tagName === 'INPUT' || target.tagName === 'SELECT' || target.tagName === 'TEXTAREA')) return;
        if (event.ctrlKey || event.metaKey || event.altKey) return;
        const key = event.key.toLowerCase();
        if (down && (key === 'z' || key === 'x')) {
            this.m_octave = Math.min(108, Math.max(12, this.m_octave + (key === 'z' ? -12 : 12)));
            return;
        }
        const offset = COMPUTER_KEYS.indexOf(key);
        if (offset < 0) return;
        event.preventDefault();
        if (event.repeat) return;
        if (down) this.Press(`key-${key}`, this.m_octave + offset);
        else this.Release(`key-${key}`);
    }

    Press(holder, note) {
        if (this.m_held.has(holder)) return;
        this.m_held.set(holder, note);
        this.m_keys.get(note)?.classList.add('down');
        this.m_onNote(note, VELOCITY);
    }

    Release(holder) {
        const note = this.m_held.get(holder);
        if (note === undefined) return;
        this.m_held.delete(holder);
        if (![...this.m_held.values()].includes(note)) {
            this.m_keys.get(note)?.classList.remove('down');
            this.m_onNote(note, 0);
        }
    }

    ReleaseAll() {
        for (const holder of [...this.m_held.keys()]) this.Release(holder);
    }
}
