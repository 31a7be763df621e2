// The report of a benchmark run: the median time of every benchmark, the goals
// that compare them, and the table of ratios.
#pragma once

#include <cstddef>
#include <iosfwd>
#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

namespace vorla::bench {

struct Measurement {
    double ns_per_iteration = 0.0;
    double ns_per_sample = 0.0;
};

// Keeps, for each benchmark, the median of its repetitions (or its only run)
// while the console shows the runs as usual.
class CollectingReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override;
    const std::map<std::string, Measurement>& Results() const { return m_results; }

private:
    std::map<std::string, Measurement> m_results;
    std::map<std::string, bool> m_has_median;
};

enum class GoalKind {
    kAtMostTimes,    // subject time / baseline time <= limit
    kAtLeastFaster,  // baseline time / subject time >= limit
    kAtMostBytes,    // subject's object size <= limit bytes
    kAtMostPasses,   // (subject time - baseline time) / pass time <= limit
};

struct Goal {
    std::string row;       // what the table line is about
    std::string subject;   // benchmark name, or module name for sizes
    std::string baseline;  // benchmark name; empty for sizes
    GoalKind kind;
    double limit;
    std::string pass = {};  // kAtMostPasses: benchmark name of one pass over the ports
};

// Every goal of the suite, in the order of the table.
std::vector<Goal> AllGoals();

// Bytes a module allocates in makeModule and in open, by module name.
struct ModuleSize {
    std::size_t object = 0;
    std::size_t open = 0;
};
std::map<std::string, ModuleSize> MeasureModuleSizes();

// Prints the table (plain text, or Markdown for the docs). Answers the number of
// goals not met; a goal whose benchmarks did not run counts as not met.
int PrintTable(std::ostream& out, const std::vector<Goal>& goals, const std::map<std::string, Measurement>& results,
               const std::map<std::string, ModuleSize>& sizes, bool markdown);

}  // namespace vorla::bench
