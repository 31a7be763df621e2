/*
 * Tracks which MIDI keys are held, under the last-note rule, and which note and velocity the
 * module plays. Apply parses one message and changes state through Press and Release. Press calls
 * Release first, so a key sits at most once in m_held, oldest first. The sounding note is always
 * the newest entry in m_held. The held count, note and velocity are the only state the getters
 * read.
 */
#include "note_state.h"

#include <cstddef>

namespace vorla::lv2 {

namespace {

constexpr uint8_t kNoteOff = 0x80;
constexpr uint8_t kNoteOn = 0x90;
constexpr uint8_t kController = 0xB0;
constexpr uint8_t kAllSoundOff = 120;
constexpr uint8_t kAllNotesOff = 123;

bool IsData(uint8_t byte) { return byte < 0x80; }

}  // namespace

void NoteState::Reset()
{
    m_held_count = 0;
    m_note = 69;
    m_velocity = 127;
}

bool NoteState::Apply(const uint8_t* bytes, uint32_t size)
{
    // A message needs three bytes whose two data bytes are below 0x80, so running status and
    // truncated messages return false here; the channel nibble is masked off next, so every
    // channel is heard.
    if (bytes == nullptr || size < 3 || !IsData(bytes[1]) || !IsData(bytes[2])) return false;
    const uint8_t kind = bytes[0] & 0xF0;
    bool retrigger = false;
    // A note-on with velocity 0 falls to the next branch and acts as a note-off.
    if (kind == kNoteOn && bytes[2] > 0) {
        Press(bytes[1], bytes[2], retrigger);
    } else if (kind == kNoteOff || kind == kNoteOn) {
        Release(bytes[1]);
    } else if (kind == kController && (bytes[1] == kAllNotesOff || bytes[1] == kAllSoundOff)) {
        // Only the held list empties; note and velocity stay, so the release sounds at the last
        // pitch.
        m_held_count = 0;
    }
    return retrigger;
}

void NoteState::Press(int32_t note, int32_t velocity, bool& retrigger)
{
    // Retrigger is judged after this removal, so pressing again the only held key opens the gate
    // without a retrigger.
    Release(note);  // a key pressed again moves to the top
    retrigger = m_held_count > 0;
    // Release has already removed `note`, so the count never passes 128.
    m_held[static_cast<std::size_t>(m_held_count++)] = static_cast<uint8_t>(note);
    m_note = note;
    m_velocity = velocity;
}

void NoteState::Release(int32_t note)
{
    int32_t kept = 0;
    for (int32_t i = 0; i < m_held_count; ++i)
        if (m_held[static_cast<std::size_t>(i)] != note)
            m_held[static_cast<std::size_t>(kept++)] = m_held[static_cast<std::size_t>(i)];
    m_held_count = kept;
    // With keys left, pitch returns to the newest of them; with none, m_note keeps the released
    // pitch.
    if (m_held_count > 0) m_note = m_held[static_cast<std::size_t>(m_held_count - 1)];
}

}  // namespace vorla::lv2
