// The table entry of every contour value, each defined in the file of its family:
//   contour_triangles.cpp      0 to 10, skewed triangles and their bent forms
//   contour_curves.cpp         11, 12 and 17 to 20, polynomial curves and the pulse
//   contour_bursts.cpp         21 to 28, decaying, growing and centred sine bursts
//   contour_glide.cpp          13, random values joined by glides
//   contour_sequence.cpp       14 and 15, a mutating step sequence
//   contour_pulses.cpp         16, random pulses after random gaps
//   contour_oscillators.cpp    29 and 30, sines of random frequency
//   contour_interpolated.cpp   31 and 34, smooth curves through random or chaotic points
//   contour_partials.cpp       32 and 33, four partials at random speeds
//   contour_decay.cpp          35, a decaying envelope restarted at random
//   contour_staircases.cpp     36 ("off"), 37 and 38, staircases
#pragma once

#include "contour.h"

namespace vimbel {

constexpr int16_t kContourCount = 39;
constexpr int16_t kContourOff = 36;

extern const ContourEntry kContour0;
extern const ContourEntry kContour1;
extern const ContourEntry kContour2;
extern const ContourEntry kContour3;
extern const ContourEntry kContour4;
extern const ContourEntry kContour5;
extern const ContourEntry kContour6;
extern const ContourEntry kContour7;
extern const ContourEntry kContour8;
extern const ContourEntry kContour9;
extern const ContourEntry kContour10;
extern const ContourEntry kContour11;
extern const ContourEntry kContour12;
extern const ContourEntry kContour13;
extern const ContourEntry kContour14;
extern const ContourEntry kContour15;
extern const ContourEntry kContour16;
extern const ContourEntry kContour17;
extern const ContourEntry kContour18;
extern const ContourEntry kContour19;
extern const ContourEntry kContour20;
extern const ContourEntry kContour21;
extern const ContourEntry kContour22;
extern const ContourEntry kContour23;
extern const ContourEntry kContour24;
extern const ContourEntry kContour25;
extern const ContourEntry kContour26;
extern const ContourEntry kContour27;
extern const ContourEntry kContour28;
extern const ContourEntry kContour29;
extern const ContourEntry kContour30;
extern const ContourEntry kContour31;
extern const ContourEntry kContour32;
extern const ContourEntry kContour33;
extern const ContourEntry kContour34;
extern const ContourEntry kContour35;
extern const ContourEntry kContour36;
extern const ContourEntry kContour37;
extern const ContourEntry kContour38;

}  // namespace vimbel
