#include "wav_bytes.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace vorla::cli {

namespace {

// Little-endian writing into a growing byte vector.
class Bytes {
public:
    void Text(const char* four) { m_bytes.insert(m_bytes.end(), four, four + 4); }
    void U16(uint32_t value) { Little(value, 2); }
    void U24(uint32_t value) { Little(value, 3); }
    void U32(uint32_t value) { Little(value, 4); }
    std::vector<uint8_t>& Data() { return m_bytes; }

private:
    void Little(uint32_t value, int count)
    {
        for (int i = 0; i < count; ++i) m_bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
    }
    std::vector<uint8_t> m_bytes;
};

// lrintf as x86 answers it: the nearest whole number (even on a tie), and the
// lowest 32-bit integer for NaN or a number beyond the 32-bit range (where
// WebAssembly would trap instead).
int32_t RoundLikeX86(float value)
{
    if (!(value >= -2147483648.0f && value < 2147483648.0f)) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(std::nearbyint(value));
}

// libsndfile's float to PCM conversion with clipping on: the sample scaled to
// a 32-bit value, of which the top two (16-bit) or three (24-bit) bytes are
// written.
int32_t PcmWord(float sample)
{
    const float scaled = sample * static_cast<float>(1.0 * 0x80000000);
    if (scaled >= 1.0 * 0x7FFFFFFF) return 0x7FFFFFFF;
    if (scaled <= -8.0 * 0x10000000) return std::numeric_limits<int32_t>::min();
    return RoundLikeX86(scaled);
}

}  // namespace

std::vector<uint8_t> WavBytes(const std::vector<float>& interleaved, int32_t channels, int32_t sample_rate,
                              SampleFormat format)
{
    const bool is_float = format == SampleFormat::kFloat;
    const uint32_t sample_bytes = format == SampleFormat::kPcm16 ? 2 : (format == SampleFormat::kPcm24 ? 3 : 4);
    const auto data_bytes = static_cast<uint32_t>(interleaved.size() * sample_bytes);
    const uint32_t fmt_bytes = is_float ? 18 : 16;  // float: WAVEFORMATEX with an empty extension
    const uint32_t fact_bytes = is_float ? 12 : 0;  // a non-PCM file tells its frame count
    const uint32_t frames =
        channels > 0 ? static_cast<uint32_t>(interleaved.size() / static_cast<size_t>(channels)) : 0;

    Bytes out;
    out.Data().reserve(44 + fact_bytes + data_bytes + 2);
    out.Text("RIFF");
    out.U32(4 + (8 + fmt_bytes) + fact_bytes + (8 + data_bytes + (data_bytes & 1)));
    out.Text("WAVE");
    out.Text("fmt ");
    out.U32(fmt_bytes);
    out.U16(is_float ? 3 : 1);  // WAVE_FORMAT_IEEE_FLOAT or WAVE_FORMAT_PCM
    out.U16(static_cast<uint32_t>(channels));
    out.U32(static_cast<uint32_t>(sample_rate));
    out.U32(static_cast<uint32_t>(sample_rate) * static_cast<uint32_t>(channels) * sample_bytes);
    out.U16(static_cast<uint32_t>(channels) * sample_bytes);
    out.U16(sample_bytes * 8);
    if (is_float) {
        out.U16(0);
        out.Text("fact");
        out.U32(4);
        out.U32(frames);
    }
    out.Text("data");
    out.U32(data_bytes);
    for (const float sample : interleaved) {
        if (format == SampleFormat::kPcm16) {
            out.U16(static_cast<uint32_t>(PcmWord(sample)) >> 16);
        } else if (format == SampleFormat::kPcm24) {
            out.U24(static_cast<uint32_t>(PcmWord(sample)) >> 8);
        } else {
            uint32_t bits = 0;
            std::memcpy(&bits, &sample, sizeof bits);
            out.U32(bits);
        }
    }
    if (data_bytes & 1) out.Data().push_back(0);
    return std::move(out.Data());
}

}  // namespace vorla::cli
