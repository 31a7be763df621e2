#include "note_segments.h"

#include <algorithm>

namespace vorla::lv2 {

void NoteSegments::Segment(int32_t start)
{
    const NoteSegment segment{start, m_keys.GateOpen() ? 1.0f : 0.0f, static_cast<float>(m_keys.Note() - 69) / 120.0f,
                              static_cast<float>(m_keys.Velocity()) / 127.0f};
    if (m_segment_count > 0 && m_segments[m_segment_count - 1].start >= start) {
        m_segments[m_segment_count - 1] = segment;  // the same sample: the last word counts
        m_segments[m_segment_count - 1].start = std::min(start, m_segments[m_segment_count - 1].start);
    } else if (m_segment_count < kMaxSegments) {
        m_segments[m_segment_count++] = segment;
    } else {
        // A flood of notes in one piece: the rest take effect from the last segment.
        const int32_t last_start = m_segments[m_segment_count - 1].start;
        m_segments[m_segment_count - 1] = segment;
        m_segments[m_segment_count - 1].start = last_start;
    }
}

void NoteSegments::Collect(int64_t piece_start, int32_t count)
{
    Segment(0);
    while (m_has_event) {
        const int64_t frame = std::max<int64_t>(m_event.frames, m_event_frame);
        if (frame >= piece_start + count) return;
        m_event_frame = frame;
        bool retrigger = false;
        // Every event of this frame, then one segment for what they left.
        while (m_has_event && std::max<int64_t>(m_event.frames, m_event_frame) == frame) {
            if (m_event.type == m_midi_event) retrigger = m_keys.Apply(m_event.body, m_event.size) || retrigger;
            m_has_event = m_reader.Next(m_event);
        }
        const auto local = static_cast<int32_t>(frame - piece_start);
        Segment(local);
        if (retrigger) {
            // The gate drops for this sample and rises on the next.
            m_segments[m_segment_count - 1].gate = 0.0f;
            if (local + 1 < count) Segment(local + 1);
        }
    }
}

}  // namespace vorla::lv2
