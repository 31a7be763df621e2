/*
 * Reads and writes manifest.txt, one line per scenario holding its name, its module and its output
 * tokens separated by spaces, and reads whole files as text. WriteManifest walks a std::map, so
 * lines come out sorted by name, and ReadManifest parses them back into the same kind of map.
 */
#include "run_files.h"

#include <sstream>

namespace vorla::crossplatform {

std::map<std::string, RunEntry> ReadManifest(const std::filesystem::path& directory)
{
    std::map<std::string, RunEntry> entries;
    std::istringstream lines(ReadText(directory / "manifest.txt"));
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string name;
        RunEntry entry;
        // A blank or one-word line is skipped rather than rejected.
        if (!(words >> name >> entry.module)) continue;
        // Pins are read until the first word that is not an integer; kPaintOutput's -1 parses like
        // any pin.
        for (int32_t pin = 0; words >> pin;) entry.outputs.push_back(pin);
        entries[name] = entry;
    }
    return entries;
}

void WriteManifest(const std::filesystem::path& directory, const std::map<std::string, RunEntry>& entries)
{
    std::ofstream manifest(directory / "manifest.txt", std::ios::binary);
    for (const auto& [name, entry] : entries) {
        manifest << name << ' ' << entry.module;
        for (int32_t output : entry.outputs) manifest << ' ' << output;
        manifest << '\n';
    }
    // The stream state is checked once, after every line is written.
    if (!manifest) throw host::HostError("cannot write " + (directory / "manifest.txt").string());
}

std::string ReadText(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file) throw host::HostError("cannot read " + path.string());
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

}  // namespace vorla::crossplatform
