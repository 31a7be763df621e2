// NoteState: the notes held on a MIDI keyboard, as a monophonic module plays
// them.
//
// Last-note rule: the most recently pressed key that is still held sounds. A
// new key while another is held moves the pitch to it and retriggers (the gate
// drops for one sample, then rises again); releasing the sounding key while
// others are held returns to the most recent of those without retriggering;
// releasing the last key closes the gate and keeps the pitch (the release
// sounds at the note's pitch). Velocity is that of the last key pressed.
// All notes off (controller 123) and all sound off (120) release every key.
//
// Any channel is heard. Messages that are not complete note or controller
// messages (running status, truncated bytes, data bytes with the top bit set)
// change nothing.
//
// Threading: used from the plug-in's run only; allocates nothing.
#pragma once

#include <array>
#include <cstdint>

namespace vorla::lv2 {

class NoteState {
public:
    NoteState() { Reset(); }

    // No key held, pitch at note 69, velocity 127.
    void Reset();

    // Applies one MIDI message. Answers true when it retriggers the gate (a
    // new key while another is held).
    bool Apply(const uint8_t* bytes, uint32_t size);

    bool GateOpen() const { return m_held_count > 0; }
    // The sounding (or last sounded) note.
    int32_t Note() const { return m_note; }
    // The last key's velocity, 1 to 127 (127 before any key).
    int32_t Velocity() const { return m_velocity; }

private:
    void Press(int32_t note, int32_t velocity, bool& retrigger);
    void Release(int32_t note);

    std::array<uint8_t, 128> m_held{};  // held keys, oldest first
    int32_t m_held_count = 0;
    int32_t m_note = 69;
    int32_t m_velocity = 127;
};

}  // namespace vorla::lv2
