// Reading and writing the atom sequences of a plug-in's event ports without
// assuming how the host aligned them: every header is copied byte for byte
// (some hosts hand over sequences 4 bytes off the 8-byte alignment the atom
// records declare).
//
// Layout: an atom header (size: bytes of the body, type), the sequence body
// header (unit, pad), then events, each at an offset rounded up to 8 bytes from
// the body: frames (int64), the event's atom header (size, type), its bytes.
//
// Threading: any; allocates nothing.
#pragma once

#include <cstdint>
#include <cstring>

#include <lv2/atom/atom.h>

namespace vorla::lv2 {

// One event read from a sequence; `body` points into the host's buffer.
struct SequenceEvent {
    int64_t frames = 0;
    uint32_t size = 0;  // bytes of the body
    uint32_t type = 0;  // URID of the body's type
    const uint8_t* body = nullptr;
};

// Walks the events of a sequence; an event that runs past the sequence ends it.
class SequenceReader {
public:
    // `port` is the connected buffer (null reads as empty).
    explicit SequenceReader(const void* port)
    {
        if (port == nullptr) return;
        const auto* bytes = static_cast<const uint8_t*>(port);
        LV2_Atom atom;
        std::memcpy(&atom, bytes, sizeof atom);
        m_body = bytes + sizeof(LV2_Atom);
        m_end = atom.size;
        m_offset = sizeof(LV2_Atom_Sequence_Body);
    }

    // The next event, or false at the end.
    bool Next(SequenceEvent& event)
    {
        constexpr uint32_t kHead = sizeof(LV2_Atom_Event);
        if (m_body == nullptr || m_offset + kHead > m_end) return false;
        const uint8_t* at = m_body + m_offset;
        LV2_Atom_Event head;
        std::memcpy(&head, at, kHead);
        if (head.body.size > m_end - m_offset - kHead) {
            m_body = nullptr;
            return false;
        }
        event = {head.time.frames, head.body.size, head.body.type, at + kHead};
        m_offset += (kHead + head.body.size + 7u) & ~7u;
        return true;
    }

private:
    const uint8_t* m_body = nullptr;  // the sequence body
    uint32_t m_end = 0;               // bytes of the body
    uint32_t m_offset = 0;            // of the next event in the body
};

// Fills an output sequence that the host made room for (its atom size gives
// the room on entry).
class SequenceWriter {
public:
    SequenceWriter() = default;
    // Starts an empty sequence in `port` (null or too small: writes nothing).
    SequenceWriter(void* port, uint32_t sequence_type)
    {
        if (port == nullptr) return;
        auto* bytes = static_cast<uint8_t*>(port);
        LV2_Atom atom;
        std::memcpy(&atom, bytes, sizeof atom);
        if (atom.size < sizeof(LV2_Atom_Sequence_Body)) return;
        m_port = bytes;
        m_capacity = atom.size;
        m_size = sizeof(LV2_Atom_Sequence_Body);
        const LV2_Atom_Sequence_Body body{0, 0};
        std::memcpy(m_port + sizeof(LV2_Atom), &body, sizeof body);
        m_type = sequence_type;
        Close();
    }

    // Appends an event whose body is `head` then `tail`; false when it does not fit.
    bool Append(int64_t frames, uint32_t type, const void* head, uint32_t head_size, const void* tail,
                uint32_t tail_size)
    {
        constexpr uint32_t kHead = sizeof(LV2_Atom_Event);
        if (m_port == nullptr) return false;
        const uint64_t size = static_cast<uint64_t>(head_size) + tail_size;
        const uint64_t padded = (kHead + size + 7u) & ~static_cast<uint64_t>(7u);
        if (m_size + padded > m_capacity) return false;
        uint8_t* at = m_port + sizeof(LV2_Atom) + m_size;
        LV2_Atom_Event event;
        event.time.frames = frames;
        event.body.size = static_cast<uint32_t>(size);
        event.body.type = type;
        std::memcpy(at, &event, kHead);
        if (head_size > 0) std::memcpy(at + kHead, head, head_size);
        if (tail_size > 0) std::memcpy(at + kHead + head_size, tail, tail_size);
        m_size += static_cast<uint32_t>(padded);
        Close();
        return true;
    }

private:
    void Close()
    {
        const LV2_Atom atom{m_size, m_type};
        std::memcpy(m_port, &atom, sizeof atom);
    }

    uint8_t* m_port = nullptr;  // the host's buffer, or null
    uint32_t m_capacity = 0;    // bytes of body the host made room for
    uint32_t m_size = 0;        // bytes of body written
    uint32_t m_type = 0;        // URID of atom:Sequence
};

}  // namespace vorla::lv2
