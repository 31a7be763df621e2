// Comparing two scenario runs, one per platform.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iomanip>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "harness.h"
#include "run_files.h"
#include "scenario.h"

namespace vorla::crossplatform {

namespace {

// Linear search by name. It returns the first match, or null when no scenario has that name.
const Scenario* FindScenario(const std::string& name)
{
    for (const Scenario& scenario : AllScenarios())
        if (scenario.name == name) return &scenario;
    return nullptr;
}

// Names missing from the scenario list fall back to the generic scenario of the entry's module, so
// every manifest entry gets a rule.
Comparison RuleOf(const std::string& name, const std::string& module)
{
    const Scenario* scenario = FindScenario(name);
    return scenario != nullptr ? scenario->comparison : GenericScenario(module).comparison;
}

// Differences between two float sequences, by a comparison rule.
struct Difference {
    size_t samples = 0;
    size_t differing = 0;    // samples whose bits differ
    size_t out_of_rule = 0;  // samples that break the rule
    double largest = 0.0;    // largest absolute difference of finite samples
    // SIZE_MAX means no sample broke the rule. A length mismatch alone leaves it there.
    size_t first_bad = SIZE_MAX;
};

// Compares raw bits, so two NaNs with the same bits count as equal, and 0.0 against -0.0 counts as
// a difference, unlike ==.
bool SameBits(float a, float b)
{
    uint32_t x = 0;
    uint32_t y = 0;
    std::memcpy(&x, &a, sizeof x);
    std::memcpy(&y, &b, sizeof y);
    return x == y;
}

// Walks only the common length. A pair with differing bits passes only under an inexact rule, and
// only if both are NaN, or both are finite and close enough. A pair with one infinity and one
// finite value always breaks the rule.
Difference Compare(const std::vector<float>& reference, const std::vector<float>& other, const Comparison& rule)
{
    Difference d;
    d.samples = std::min(reference.size(), other.size());
    for (size_t i = 0; i < d.samples; ++i) {
        const float a = reference[i];
        const float b = other[i];
        if (SameBits(a, b)) continue;
        ++d.differing;
        bool within = false;
        if (std::isnan(a) || std::isnan(b)) {
            within = !rule.exact && std::isnan(a) && std::isnan(b);
        } else if (std::isfinite(a) && std::isfinite(b)) {
            const double difference = std::fabs(static_cast<double>(a) - static_cast<double>(b));
            d.largest = std::max(d.largest, difference);
            // The tolerance is absolute for values of size 1 or less and relative above that. With
            // a tolerance of 1e-6, a = 0.5 allows 1e-6, while a = 1000 allows 0.001.
            within = !rule.exact && difference <= rule.tolerance * std::max(1.0, std::fabs(static_cast<double>(a)));
        }
        if (!within) {
            ++d.out_of_rule;
            if (d.first_bad == SIZE_MAX) d.first_bad = i;
        }
    }
    // A length mismatch counts as one more break, but leaves first_bad unchanged.
    if (reference.size() != other.size()) ++d.out_of_rule;
    return d;
}

std::string RuleText(const Comparison& rule)
{
    if (rule.exact) return "exact";
    std::ostringstream text;
    // setprecision(1) in the default notation keeps one significant digit, so 0.00012 prints as
    // 0.0001.
    text << "within " << std::setprecision(1) << rule.tolerance;
    return text.str();
}

// Pixels of two runs' painted pictures that differ (a length difference counts).
size_t DifferingPixels(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b)
{
    size_t differing = a.size() == b.size() ? 0 : 1;
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) differing += a[i] != b[i] ? 1 : 0;
    return differing;
}

}  // namespace

// Returns 0 when both manifests match and every output agrees, otherwise 1. It prints a row per
// scenario and a summary per module, and still reads every reference entry after a manifest
// mismatch.
int CompareRuns(const std::filesystem::path& reference, const std::filesystem::path& other)
{
    const auto reference_entries = ReadManifest(reference);
    // An empty reference manifest also counts as disagreement, so two empty runs never agree.
    bool ok = !reference_entries.empty() && reference_entries == ReadManifest(other);
    if (!ok) std::cout << "the two runs did not run the same scenarios with the same outputs\n";

    struct Summary {
        double largest = 0.0;
        size_t samples = 0;
        size_t differing = 0;
        size_t pixels = 0;
        size_t differing_pixels = 0;
    };
    std::map<std::string, Summary> modules;
    const auto row = [](const std::string& name, const std::string& rule, size_t count, size_t differing) {
        std::cout << std::left << std::setw(28) << name << std::setw(14) << rule << std::right << std::setw(10) << count
                  << std::setw(10) << differing;
    };
    std::cout << std::left << std::setw(28) << "scenario" << std::setw(14) << "rule" << std::right << std::setw(10)
              << "samples" << std::setw(10) << "differ" << std::setw(12) << "largest" << '\n';
    for (const auto& [name, entry] : reference_entries) {
        const Comparison rule = RuleOf(name, entry.module);
        Summary& summary = modules[entry.module];
        Difference total;
        bool has_samples = false;
        for (int32_t pin : entry.outputs) {
            // Panel pictures are always compared exactly, whatever the scenario's rule, and get a
            // row of their own.
            if (pin == kPaintOutput) {
                const std::string file = name + ".paint";
                const auto pixels = ReadWords<uint32_t>(reference / file);
                const size_t differing = DifferingPixels(pixels, ReadWords<uint32_t>(other / file));
                if (differing > 0) {
                    ok = false;
                    std::cout << "  " << file << ": " << differing << " pixel(s) differ\n";
                }
                row(name + " (panel)", "exact", pixels.size(), differing);
                std::cout << '\n';
                summary.pixels += pixels.size();
                summary.differing_pixels += differing;
                continue;
            }
            has_samples = true;
            // Each output pin's samples sit in a file named after the scenario and pin, with the
            // same name in both runs.
            const std::string file = name + "." + std::to_string(pin) + ".f32";
            const Difference d = Compare(ReadWords<float>(reference / file), ReadWords<float>(other / file), rule);
            if (d.out_of_rule > 0) {
                ok = false;
                std::cout << "  " << file << ": " << d.out_of_rule << " sample(s) break the rule, first at "
                          << (d.first_bad == SIZE_MAX ? std::string("the end")
                                                      : "sample " + std::to_string(d.first_bad))
                          << '\n';
            }
            total.samples += d.samples;
            total.differing += d.differing;
            total.largest = std::max(total.largest, d.largest);
        }
        // The .log files must match as whole texts.
        if (ReadText(reference / (name + ".log")) != ReadText(other / (name + ".log"))) {
            ok = false;
            std::cout << "  " << name << ": output statuses or sleep differ\n";
        }
        // A scenario with only panel outputs gets no sample row and adds nothing to the module's
        // sample totals.
        if (!has_samples) continue;
        row(name, RuleText(rule), total.samples, total.differing);
        std::cout << std::setw(12) << std::setprecision(3) << total.largest << '\n';
        summary.largest = std::max(summary.largest, total.largest);
        summary.samples += total.samples;
        summary.differing += total.differing;
    }

    std::cout << "\nlargest difference per module:\n";
    // std::map lists the modules in name order.
    for (const auto& [module, summary] : modules) {
        std::cout << "  " << std::left << std::setw(10) << module << std::right;
        if (summary.samples > 0)
            std::cout << std::setw(12) << std::setprecision(3) << summary.largest << "  (" << summary.differing
                      << " of " << summary.samples << " samples not bit-identical)";
        if (summary.pixels > 0)
            std::cout << "  panel: " << summary.differing_pixels << " of " << summary.pixels << " pixels differ";
        std::cout << '\n';
    }
    std::cout << (ok ? "outputs agree\n" : "OUTPUTS DISAGREE\n");
    return ok ? 0 : 1;
}

}  // namespace vorla::crossplatform
