/*
 * Writes and reads audio files through libsndfile. WriteAudioFile takes the container from the
 * extension and the sample encoding from SampleFormat, and checks the pair with libsndfile before
 * it opens anything. It then writes to a ".partial" file beside the target and renames that file
 * over the target only after a full write and a clean close. ReadAudioFile reads every frame in
 * one call and splits the interleaved samples into one vector per channel.
 */
#include "audio_file.h"

#include <sndfile.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <stdexcept>

namespace vorla::cli {

namespace {

std::string Lower(std::string text)
{
    // Each char passes through unsigned char before std::tolower, because a negative char value
    // there is undefined behaviour; so ".WAV" and ".Wav" both match ".wav".
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

int MajorFormat(const std::string& path)
{
    const std::string extension = Lower(std::filesystem::path(path).extension().string());
    if (extension == ".wav") return SF_FORMAT_WAV;
    if (extension == ".aif" || extension == ".aiff") return SF_FORMAT_AIFF;
    if (extension == ".flac") return SF_FORMAT_FLAC;
    throw std::runtime_error("'" + path + "': unknown audio file type '" + extension + "' (use .wav, .aiff or .flac)");
}

}  // namespace

void WriteAudioFile(const std::string& path, const std::vector<float>& interleaved, int32_t channels,
                    int32_t sample_rate, SampleFormat format)
{
    const int major = MajorFormat(path);
    int minor = SF_FORMAT_FLOAT;
    if (format == SampleFormat::kPcm16) minor = SF_FORMAT_PCM_16;
    if (format == SampleFormat::kPcm24) minor = SF_FORMAT_PCM_24;
    // This is checked before sf_format_check so that the message can name the PCM choices; WAV and
    // AIFF keep float when no PCM format is asked for.
    if (major == SF_FORMAT_FLAC && minor == SF_FORMAT_FLOAT)
        throw std::runtime_error("'" + path + "': FLAC holds no float samples; choose \"pcm16\" or \"pcm24\"");

    SF_INFO info{};
    info.samplerate = sample_rate;
    info.channels = channels;
    info.format = major | minor;
    if (sf_format_check(&info) == 0)
        throw std::runtime_error("'" + path + "': libsndfile cannot write this format with " +
                                 std::to_string(channels) + " channels");

    const std::string temporary = path + ".partial";
    SNDFILE* file = sf_open(temporary.c_str(), SFM_WRITE, &info);
    if (file == nullptr) throw std::runtime_error("cannot write '" + path + "': " + sf_strerror(nullptr));
    // PCM: clip rather than wrap samples beyond the full scale.
    sf_command(file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    // Only whole frames are written: 10 floats in 2 channels give 5 frames.
    const sf_count_t frames = static_cast<sf_count_t>(interleaved.size() / static_cast<size_t>(channels));
    const bool written = sf_writef_float(file, interleaved.data(), frames) == frames;
    // The error text is taken before sf_close, while the handle is still open.
    const std::string problem = written ? std::string() : sf_strerror(file);
    const bool closed = sf_close(file) == 0;
    // Any failure removes the temporary file, so the target keeps its old contents.
    if (!written || !closed || std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        throw std::runtime_error("cannot write '" + path + "'" + (problem.empty() ? "" : ": " + problem));
    }
}

AudioData ReadAudioFile(const std::string& path)
{
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr) throw std::runtime_error("cannot read '" + path + "' as audio: " + sf_strerror(nullptr));
    AudioData data;
    data.channels = info.channels;
    data.sample_rate = info.samplerate;
    std::vector<float> interleaved(static_cast<size_t>(info.frames) * static_cast<size_t>(info.channels));
    const sf_count_t frames = sf_readf_float(file, interleaved.data(), info.frames);
    sf_close(file);
    data.samples.assign(static_cast<size_t>(info.channels), {});
    for (int32_t c = 0; c < info.channels; ++c) {
        auto& channel = data.samples[static_cast<size_t>(c)];
        // Each channel is sized by the frames actually read, which can be fewer than info.frames.
        channel.resize(static_cast<size_t>(frames));
        for (sf_count_t i = 0; i < frames; ++i)
            channel[static_cast<size_t>(i)] = interleaved[static_cast<size_t>(i * info.channels + c)];
    }
    return data;
}

}  // namespace vorla::cli
