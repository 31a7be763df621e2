// Contours 21 to 28: sine bursts under a polynomial envelope; mod sharpens them
// (more oscillations). 21 and 22 decay, 23 and 24 grow, 25 to 28 are centred in
// a cycle that runs at half the rate.
#include <cmath>

#include "contours.h"
#include "sample_loop.h"

namespace vimbel {

namespace {

// 21: decaying burst.
double DecayingBurst(const LfoState& s, double p)
{
    const double r = 1.0 - p;
    return (r * r) * std::sin(s.m_burst_k1 * p * (r * r * r));
}

// 22: decaying burst, chirping.
double DecayingChirp(const LfoState& s, double p)
{
    const double r = 1.0 - p;
    return (r * r) * std::sin(s.m_burst_k2 * (p * p) * (r * r));
}

// 23: growing burst.
double GrowingBurst(const LfoState& s, double p) { return (p * p) * std::sin(s.m_burst_k1 * (1.0 - p) * (p * p * p)); }

// 24: growing burst, chirping.
double GrowingChirp(const LfoState& s, double p)
{
    const double r = 1.0 - p;
    return (p * p) * std::sin(s.m_burst_k2 * (r * r) * (p * p));
}

// 25: centred burst, odd about the middle.
double CentredBurst(const LfoState& s, double p)
{
    const double d = 1.0 - 2.0 * p;
    const double w = 1.0 - std::fabs(d);
    return (w * w) * std::sin(s.m_burst_k1 * d * (w * w * w));
}

// 26: centred chirp, odd about the middle.
double CentredChirp(const LfoState& s, double p)
{
    const double d = 1.0 - 2.0 * p;
    const double e = std::fabs(d);
    const double w = 1.0 - e;
    return (w * w) * std::sin(s.m_burst_k2 * e * d * (w * w));
}

// 27: centred burst, even about the middle.
double MirroredBurst(const LfoState& s, double p)
{
    const double d = 1.0 - 2.0 * p;
    const double e = d * d;
    const double w = 1.0 - e;
    return (w * w) * std::sin(s.m_burst_k1 * e * (w * w * w));
}

// 28: centred chirp, even about the middle.
double MirroredChirp(const LfoState& s, double p)
{
    const double d = 1.0 - 2.0 * p;
    const double e = d * d;
    const double w = 1.0 - e;
    return (w * w) * std::sin(s.m_burst_k2 * (e * e) * (w * w));
}

}  // namespace

const ContourEntry kContour21 = EntryOf<PhaseContour<DecayingBurst>>();
const ContourEntry kContour22 = EntryOf<PhaseContour<DecayingChirp>>();
const ContourEntry kContour23 = EntryOf<PhaseContour<GrowingBurst>>();
const ContourEntry kContour24 = EntryOf<PhaseContour<GrowingChirp>>();
const ContourEntry kContour25 = EntryOf<PhaseContour<CentredBurst, ContourBase, HalfSpeed>>();
const ContourEntry kContour26 = EntryOf<PhaseContour<CentredChirp, ContourBase, HalfSpeed>>();
const ContourEntry kContour27 = EntryOf<PhaseContour<MirroredBurst, ContourBase, HalfSpeed>>();
const ContourEntry kContour28 = EntryOf<PhaseContour<MirroredChirp, ContourBase, HalfSpeed>>();

}  // namespace vimbel
