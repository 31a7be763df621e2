// The files of one scenario run: raw 32-bit words and the manifest.
#pragma once

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "host_error.h"

namespace vorla::crossplatform {

// The output token in the manifest for a scenario's painted pictures.
constexpr int32_t kPaintOutput = -1;

// Raw 32-bit words (floats or pixels), in the machine's (little-endian) order.
template <class Word>
void WriteWords(const std::filesystem::path& path, const std::vector<Word>& words)
{
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(words.data()), static_cast<std::streamsize>(words.size() * sizeof(Word)));
    if (!file) throw host::HostError("cannot write " + path.string());
}

template <class Word>
std::vector<Word> ReadWords(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file) throw host::HostError("cannot read " + path.string());
    std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::vector<Word> words(bytes.size() / sizeof(Word));
    if (!words.empty()) std::memcpy(words.data(), bytes.data(), words.size() * sizeof(Word));
    return words;
}

// One manifest line per scenario: its name, its module and the outputs written
// (float output pins, kPaintOutput for the panel's pictures).
struct RunEntry {
    std::string module;
    std::vector<int32_t> outputs;
    friend bool operator==(const RunEntry&, const RunEntry&) = default;
};

std::map<std::string, RunEntry> ReadManifest(const std::filesystem::path& directory);
void WriteManifest(const std::filesystem::path& directory, const std::map<std::string, RunEntry>& entries);
std::string ReadText(const std::filesystem::path& path);

}  // namespace vorla::crossplatform
