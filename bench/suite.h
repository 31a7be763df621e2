// The benchmark families of the suite and the names of their rows.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vorla::host {
class ModuleInstance;
}

namespace vorla::bench {

void RegisterEnvelopeBenchmarks();
void RegisterDurvaneBenchmarks();
void RegisterVimbelBenchmarks();
void RegisterPatchBenchmarks();
void RegisterFftwBenchmarks();
void RegisterBankBenchmarks();
void RegisterRuzoduruBenchmarks();  // only where the spectral voice is built
void RegisterLv2Benchmarks();       // only where the LV2 bundle is built

std::string DurvaneRow(int pitch_mode, int time_mode);
std::string DurvaneFloor(int pitch_mode, int time_mode);
std::string VimbelRow(int contour);
std::string VimbelFloor(int contour);

// A module through its LV2 plug-in against the same module through the host.
struct Lv2Comparison {
    std::string title;   // the table's words for it
    std::string module;  // the module's library name
    std::string row;     // the rows' name part: lv2/<row> and lv2/<row>/host
    bool cheap;          // judged against one pass over its ports (else by ratio)
};
std::vector<Lv2Comparison> Lv2Comparisons();
std::string Lv2PluginRow(const Lv2Comparison& comparison);
std::string Lv2HostRow(const Lv2Comparison& comparison);
std::string Lv2PassRow(const Lv2Comparison& comparison);  // lv2/<module>/pass

// The input samples of the module rows, shared with the LV2 rows.
// An envelope's note cycle: a 600-sample gate, the stage times, the curves (morvet).
void HoldEnvelopeNote(host::ModuleInstance& module, bool curves);
// durvane's streaming ramp of times (10 ms to 0.5 s) in the unit of `time_mode`.
void FillDurvaneTimes(float* buffer, int32_t time_mode);
// vimbel at rate 0 (13.75 Hz), phase 0, mod 0.5, amt 1, no sync.
void HoldVimbelInputs(host::ModuleInstance& module);

// The transforms' common input: small values that stay normal throughout.
void FillTransformInput(float* re, float* im, int32_t size);

}  // namespace vorla::bench
