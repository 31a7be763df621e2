// How the modules read their slowly varying inputs: every few samples, each
// compared with its last reading, so that what depends on an input is
// recomputed only when it changed.
#pragma once

namespace vorla::dsp {

// The last reading of an input before its first one: a value no input is
// expected to take, so the first reading sees every input as changed.
constexpr float kNotReadYet = -97.0f;

// A comparison with a last reading in which a NaN counts as unchanged: a NaN
// input leaves whatever depends on it as it was.
inline bool Differs(float x, float last) { return x < last || x > last; }

}  // namespace vorla::dsp
