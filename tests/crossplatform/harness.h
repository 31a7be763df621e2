// The two jobs of vorla_scenarios.
#pragma once

#include <filesystem>
#include <string>

namespace vorla::crossplatform {

// Runs the scenarios of every module built with this program (a module without
// an entry gets the generic scenario), with the module libraries of `plugin_dir`,
// and writes their outputs into `directory`:
// <scenario>.<pin>.f32 per float output, <scenario>.paint with the pixels
// (0x00BBGGRR) of every picture a shown panel painted, <scenario>.log with the
// output statuses and sleep changes, and manifest.txt. Answers the exit code.
int RenderAll(const std::filesystem::path& directory, const std::string& plugin_dir);

// Compares two such runs by each scenario's rule, prints the largest difference
// per scenario and per module, and answers 0 only when they agree.
int CompareRuns(const std::filesystem::path& reference, const std::filesystem::path& other);

}  // namespace vorla::crossplatform
