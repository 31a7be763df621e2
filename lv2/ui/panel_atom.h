// Panel messages as LV2 atoms (the format of lv2/panel_message.h): building
// one for write_function or an event, and reading one a port delivers.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include <lv2/atom/atom.h>

#include "panel_message.h"

namespace vorla::lv2 {

// A panel message inside an atom; `data` points into the atom and is valid as
// long as the atom is.
struct PanelMessageView {
    int32_t tag;       // the sender's 32-bit message tag
    int32_t length;    // bytes at `data`
    const void* data;  // the message's bytes (null when length is 0)
};

// The atom (header and body) carrying one message; `type` is the URID of
// VORLA_LV2_PANEL_MESSAGE. The vector's storage is suitably aligned for the header.
inline std::vector<uint8_t> MakePanelAtom(uint32_t type, int32_t tag, int32_t length, const void* data)
{
    const uint32_t bytes = length > 0 && data != nullptr ? static_cast<uint32_t>(length) : 0;
    LV2_Atom header{static_cast<uint32_t>(sizeof(VorlaLv2PanelMessageHead)) + bytes, type};
    const VorlaLv2PanelMessageHead head{static_cast<uint32_t>(tag)};
    std::vector<uint8_t> atom(sizeof header + header.size);
    std::memcpy(atom.data(), &header, sizeof header);
    std::memcpy(atom.data() + sizeof header, &head, sizeof head);
    if (bytes > 0) std::memcpy(atom.data() + sizeof header + sizeof head, data, bytes);
    return atom;
}

// Reads the message in an atom of `buffer_size` bytes at `buffer`. False when
// the atom is of another type, shorter than its tag, or larger than the buffer.
inline bool ReadPanelAtom(const void* buffer, uint32_t buffer_size, uint32_t type, PanelMessageView* message)
{
    if (buffer == nullptr || buffer_size < sizeof(LV2_Atom)) return false;
    LV2_Atom header;
    std::memcpy(&header, buffer, sizeof header);
    if (header.type != type || header.size < sizeof(VorlaLv2PanelMessageHead) ||
        header.size > buffer_size - sizeof header)
        return false;
    const auto* body = static_cast<const uint8_t*>(buffer) + sizeof header;
    VorlaLv2PanelMessageHead head;
    std::memcpy(&head, body, sizeof head);
    message->tag = static_cast<int32_t>(head.tag);
    message->length = static_cast<int32_t>(header.size - sizeof head);
    message->data = message->length > 0 ? body + sizeof head : nullptr;
    return true;
}

}  // namespace vorla::lv2
