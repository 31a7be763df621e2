// Messages between a module and its panel, packed into bytes for the trip
// between the page's threads: records of [int32 tag][int32 length][length
// bytes, padded to a multiple of 4], in native (little-endian) order.
//
// Threading: one buffer is used from one thread at a time. Append allocates
// nothing once Reserve has made room.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace vorla::web {

class MessageBuffer {
public:
    // Room for `bytes` bytes of records; Append never goes beyond it.
    void Reserve(size_t bytes) { m_bytes.reserve(bytes); }
    void Clear() { m_bytes.clear(); }
    // Appends one message; answers false, appending nothing, when it does not
    // fit in the room reserved (then the message is lost).
    bool Append(int32_t tag, const void* data, int32_t length)
    {
        if (length < 0 || (length > 0 && data == nullptr)) return false;
        const size_t padded = (static_cast<size_t>(length) + 3) & ~size_t{3};
        if (m_bytes.size() + 8 + padded > m_bytes.capacity()) return false;
        const size_t at = m_bytes.size();
        m_bytes.resize(at + 8 + padded);
        std::memcpy(&m_bytes[at], &tag, 4);
        std::memcpy(&m_bytes[at + 4], &length, 4);
        if (length > 0) std::memcpy(&m_bytes[at + 8], data, static_cast<size_t>(length));
        return true;
    }
    const uint8_t* Data() const { return m_bytes.data(); }
    int32_t Size() const { return static_cast<int32_t>(m_bytes.size()); }

private:
    std::vector<uint8_t> m_bytes;
};

// Calls `deliver(tag, data, length)` for every record of `bytes` (`size`
// bytes); answers false, at the first record that overruns the bytes, for a
// broken packing (the records before it were delivered).
template <class Deliver>
bool ForEachMessage(const uint8_t* bytes, int32_t size, Deliver deliver)
{
    if (size < 0 || (size > 0 && bytes == nullptr)) return false;
    size_t at = 0;
    const auto total = static_cast<size_t>(size);
    while (at < total) {
        if (total - at < 8) return false;
        int32_t tag = 0;
        int32_t length = 0;
        std::memcpy(&tag, bytes + at, 4);
        std::memcpy(&length, bytes + at + 4, 4);
        if (length < 0 || static_cast<size_t>(length) > total - at - 8) return false;
        deliver(tag, bytes + at + 8, length);
        at += 8 + ((static_cast<size_t>(length) + 3) & ~size_t{3});
    }
    return true;
}

}  // namespace vorla::web
