/*
 * Turns a contour number into its entry through a fixed pointer array indexed by that number.
 */
#include "contours.h"

namespace vimbel {

namespace {

// The position in this array is the contour number, so entry k must stay &kContourK.
const ContourEntry* const kContours[kContourCount] = {
    &kContour0,  &kContour1,  &kContour2,  &kContour3,  &kContour4,  &kContour5,  &kContour6,  &kContour7,
    &kContour8,  &kContour9,  &kContour10, &kContour11, &kContour12, &kContour13, &kContour14, &kContour15,
    &kContour16, &kContour17, &kContour18, &kContour19, &kContour20, &kContour21, &kContour22, &kContour23,
    &kContour24, &kContour25, &kContour26, &kContour27, &kContour28, &kContour29, &kContour30, &kContour31,
    &kContour32, &kContour33, &kContour34, &kContour35, &kContour36, &kContour37, &kContour38,
};

}  // namespace

const ContourEntry& ContourFor(int16_t contour)
{
    // Any number outside 0 to kContourCount - 1 gets contour 36, "off", which writes 0.0 and holds
    // the phase still.
    if (contour < 0 || contour >= kContourCount) return kContour36;
    return *kContours[contour];
}

}  // namespace vimbel
