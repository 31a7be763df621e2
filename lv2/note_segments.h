// NoteSegments: what the MIDI notes of a run give the module's gate, pitch and
// amp inputs, piece by piece.
//
// The run's MIDI sequence is read once, in order, as the pieces of the run go
// by: the events stamped inside a piece cut it into segments, each holding what
// the notes add to the gate input (1 while a key is held), add to the pitch
// input ((note - 69) / 120) and multiply the amp input by (velocity / 127) from
// its first sample on. The keys follow NoteState's last-note rule; a retrigger
// drops the gate for the one sample at its event. Events stamped past the end
// of a run take effect before the next run.
//
// Threading: the LV2 classes of the call that makes each call.
//   Instantiate time (instantiate, activate): may allocate; never while a run
//     is in progress.
//   Run time (run): allocates nothing, takes no lock, touches no file.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include <lv2/urid/urid.h>

#include "atom_sequence.h"
#include "note_state.h"

namespace vorla::lv2 {

// What the notes do to an input.
enum class NoteRole : uint8_t { kNone, kGate, kPitch, kAmp };

// The notes' share over part of a piece: from `start` (sample of the piece)
// on, until the next segment.
struct NoteSegment {
    int32_t start;   // first sample of the piece it covers
    float gate;      // added to the gate input
    float pitch;     // added to the pitch input
    float velocity;  // multiplies the amp input

    // What an input of `role` is multiplied by.
    float Scale(NoteRole role) const { return role == NoteRole::kAmp ? velocity : 1.0f; }
    // What is added to an input of `role` after the multiplication.
    float Offset(NoteRole role) const
    {
        return role == NoteRole::kGate ? gate : (role == NoteRole::kPitch ? pitch : 0.0f);
    }
};

class NoteSegments {
public:
    // The most segments one piece holds; a flood of events beyond them takes
    // effect from the last one.
    static constexpr size_t kMaxSegments = 256;

    // Instantiate time: the plug-in has a MIDI input, whose events have the
    // type `midi_event` (0 without the host's URID map: no event is heard, and
    // the pieces still get the notes' resting share). Until this call no piece
    // has segments.
    void Listen(LV2_URID midi_event)
    {
        m_listening = true;
        m_midi_event = midi_event;
    }
    // Instantiate time (activate): no key held, pitch at note 69, velocity 127.
    void Reset() { m_keys.Reset(); }

    // Run time: the run's MIDI sequence, as connected (null: none).
    void StartRun(const void* sequence)
    {
        m_event_frame = 0;
        m_reader = SequenceReader(m_listening && m_midi_event != 0 ? sequence : nullptr);
        m_has_event = m_reader.Next(m_event);
    }
    // Run time: the segments of the piece of `count` samples that starts
    // `piece_start` samples into the run, from the events stamped before its end.
    void CollectPiece(int64_t piece_start, int32_t count)
    {
        m_segment_count = 0;
        if (m_listening) Collect(piece_start, count);
    }
    // Run time: the events stamped at or past `frames`, the run's length,
    // applied to the keys; no segments are left.
    void FinishRun(uint32_t frames)
    {
        CollectPiece(static_cast<int64_t>(frames), INT32_MAX / 2);
        m_segment_count = 0;
    }

    // Run time: the segments of the last piece collected, in order of start,
    // the first at 0 (none while not listening).
    std::span<const NoteSegment> Segments() const { return {m_segments.data(), m_segment_count}; }

private:
    // CollectPiece for a plug-in that listens.
    void Collect(int64_t piece_start, int32_t count);
    // Appends the keys' share from sample `start` of the piece on.
    void Segment(int32_t start);

    bool m_listening = false;
    LV2_URID m_midi_event = 0;
    NoteState m_keys;  // the keys held
    std::array<NoteSegment, kMaxSegments> m_segments{};
    size_t m_segment_count = 0;
    SequenceReader m_reader{nullptr};  // the run's MIDI sequence
    SequenceEvent m_event;             // the next unread event (with m_has_event)
    bool m_has_event = false;
    int64_t m_event_frame = 0;  // frame of the last event read (events never go back)
};

}  // namespace vorla::lv2
