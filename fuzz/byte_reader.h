// Reads a fuzzer's input front to back; past the end every read answers 0, so
// any input decodes to some valid sequence of operations.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace vorla::reliability {

class ByteReader {
public:
    ByteReader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}

    bool Empty() const { return m_position >= m_size; }
    size_t Remaining() const { return Empty() ? 0 : m_size - m_position; }

    uint8_t Byte() { return Empty() ? 0 : m_data[m_position++]; }
    uint16_t U16() { return static_cast<uint16_t>(Byte() | (Byte() << 8)); }
    uint32_t U32() { return static_cast<uint32_t>(U16()) | (static_cast<uint32_t>(U16()) << 16); }
    int32_t I32() { return static_cast<int32_t>(U32()); }
    float Float()
    {
        const uint32_t bits = U32();
        float value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    // Copies up to `count` bytes (zeros past the end).
    void Bytes(uint8_t* out, size_t count)
    {
        for (size_t i = 0; i < count; ++i) out[i] = Byte();
    }
    // One of `count` choices.
    template <class T, size_t N>
    const T& Pick(const T (&choices)[N])
    {
        return choices[Byte() % N];
    }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_position = 0;
};

}  // namespace vorla::reliability
