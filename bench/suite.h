// The benchmark families of the suite and the names of their rows.
#pragma once

#include <cstdint>
#include <string>

namespace vorla::bench {

void RegisterEnvelopeBenchmarks();
void RegisterDurvaneBenchmarks();
void RegisterVimbelBenchmarks();
void RegisterPatchBenchmarks();
void RegisterFftwBenchmarks();
void RegisterBankBenchmarks();
void RegisterRuzoduruBenchmarks();  // only where the spectral voice is built

std::string DurvaneRow(int pitch_mode, int time_mode);
std::string DurvaneFloor(int pitch_mode, int time_mode);
std::string VimbelRow(int contour);
std::string VimbelFloor(int contour);

// The transforms' common input: small values that stay normal throughout.
void FillTransformInput(float* re, float* im, int32_t size);

}  // namespace vorla::bench
