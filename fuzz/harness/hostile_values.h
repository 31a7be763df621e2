// Input values chosen to break a module's arithmetic: not-a-number, the
// infinities, the largest and the subnormal floats, and every threshold that the
// modules compare their inputs or levels with, each with its nearest neighbours.
#pragma once

#include <vector>

namespace vorla::reliability {

// Every hostile value (fewer than 256, so one byte can pick one).
const std::vector<float>& HostileValues();

// The smaller set that breaks arithmetic outright: NaN, the infinities, the
// extreme and the subnormal magnitudes, and the "not read yet" markers.
const std::vector<float>& BreakingValues();

}  // namespace vorla::reliability
