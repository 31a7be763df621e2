/*
 * Turns Google Benchmark runs into per-name measurements and prints the goal table.
 * CollectingReporter keeps, for each name, either the median aggregate or the latest plain run. It
 * divides the CPU time by the "samples" counter to give a time per sample. PrintTable looks up
 * each goal's subject, baseline and pass in those results, or in the sizes, and builds a row of
 * strings. It then prints the rows as Markdown or as padded columns.
 */
#include "report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ostream>
#include <sstream>

namespace vorla::bench {

namespace {

double Nanoseconds(const benchmark::BenchmarkReporter::Run& run)
{
    // CPU time is in the run's time unit. For example, 2.5 in milliseconds gives 2.5 / 1e3 s · 1e9
    // = 2.5e6 ns.
    return run.GetAdjustedCPUTime() / benchmark::GetTimeUnitMultiplier(run.time_unit) * 1e9;
}

std::string Format(const char* format, double value)
{
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

std::string Time(double ns)
{
    // Three significant digits: 1 234 567 ns prints as "1.23 ms".
    if (ns >= 1e6) return Format("%.3g ms", ns / 1e6);
    if (ns >= 1e3) return Format("%.3g us", ns / 1e3);
    return Format("%.3g ns", ns);
}

std::string Bytes(double bytes)
{
    if (bytes >= 1024.0 * 1024.0) return Format("%.3g MiB", bytes / (1024.0 * 1024.0));
    if (bytes >= 1024.0) return Format("%.3g KiB", bytes / 1024.0);
    return Format("%.0f B", bytes);
}

struct Line {
    std::string row, measured, baseline, ratio, goal, met;
};

}  // namespace

void CollectingReporter::ReportRuns(const std::vector<Run>& runs)
{
    for (const Run& run : runs) {
        // Errored runs leave no result, so their goals show dashes and count as not met.
        if (run.error_occurred) continue;
        const bool median = run.run_type == Run::RT_Aggregate;
        // Of the aggregates, only the median is kept; mean and stddev are dropped.
        if (median && run.aggregate_name != "median") continue;
        // The registered name, without the suffixes of fixed iteration counts.
        const std::string name = run.run_name.function_name;
        // A median, once there is one, stands for all repetitions.
        if (!median && m_has_median[name]) continue;
        Measurement& m = m_results[name];
        m.ns_per_iteration = Nanoseconds(run);
        const auto samples = run.counters.find("samples");
        // Without the counter, the time per iteration doubles as the time per sample.
        const double count = samples != run.counters.end() ? samples->second.value : 1.0;
        m.ns_per_sample = m.ns_per_iteration / count;
        // Plain runs overwrite one another until the median arrives. The median then replaces them
        // and stops later plain runs from replacing it.
        if (median) m_has_median[name] = true;
    }
    // The console still shows every run, including the skipped ones.
    ConsoleReporter::ReportRuns(runs);
}

int PrintTable(std::ostream& out, const std::vector<Goal>& goals, const std::map<std::string, Measurement>& results,
               const std::map<std::string, ModuleSize>& sizes, bool markdown)
{
    std::vector<Line> lines;
    int missed = 0;
    for (const Goal& goal : goals) {
        // The dashes stay when a benchmark or size is missing, and the row then ends as not met.
        Line line{goal.row, "-", "-", "-", "", "no"};
        bool met = false;
        if (goal.kind == GoalKind::kAtMostBytes) {
            const auto size = sizes.find(goal.subject);
            line.goal = "<= " + Bytes(goal.limit);
            if (size != sizes.end()) {
                const double total = static_cast<double>(size->second.object + size->second.open);
                line.measured = Bytes(total);
                line.baseline = "object " + Bytes(static_cast<double>(size->second.object)) + ", open " +
                                Bytes(static_cast<double>(size->second.open));
                met = total <= goal.limit;
            }
        } else if (goal.kind == GoalKind::kAtMostPasses) {
            const auto subject = results.find(goal.subject);
            const auto baseline = results.find(goal.baseline);
            const auto pass = results.find(goal.pass);
            line.goal = "<= " + Format("%g", goal.limit) + " pass";
            if (subject != results.end() && baseline != results.end() && pass != results.end()) {
                const double s = subject->second.ns_per_sample;
                const double b = baseline->second.ns_per_sample;
                const double p = pass->second.ns_per_sample;
                line.measured = Time(s);
                line.baseline = Time(b) + " " + goal.baseline + " + " + Time(p) + " pass";
                // Cost beyond the baseline, counted in passes: s = 3 ns, b = 1 ns and p = 0.5 ns
                // give 4 passes.
                const double passes = (s - b) / p;
                line.ratio = Format("%.2f", passes) + " pass";
                met = passes <= goal.limit;
            }
        } else {
            const auto subject = results.find(goal.subject);
            const auto baseline = results.find(goal.baseline);
            if (goal.kind == GoalKind::kAtMostTimes) line.goal = "<= " + Format("%.3gx", goal.limit);
            else line.goal = ">= " + Format("%gx faster", goal.limit);
            if (subject != results.end() && baseline != results.end()) {
                const double s = subject->second.ns_per_sample;
                const double b = baseline->second.ns_per_sample;
                line.measured = Time(s);
                line.baseline = Time(b) + " " + goal.baseline;
                // kAtLeastFaster inverts the ratio: s = 2 ns and b = 10 ns give 5x.
                const double ratio = goal.kind == GoalKind::kAtMostTimes ? s / b : b / s;
                // Ratios below 0.1 get three decimals so their digits are not lost.
                line.ratio = Format(ratio < 0.1 ? "%.3fx" : "%.2fx", ratio);
                met = goal.kind == GoalKind::kAtMostTimes ? ratio <= goal.limit : ratio >= goal.limit;
            }
        }
        line.met = met ? "yes" : "NO";
        if (!met) ++missed;
        lines.push_back(line);
    }

    const Line header{"row", "measured", "baseline", "ratio", "goal", "met"};
    if (markdown) {
        auto print = [&](const Line& l) {
            out << "| " << l.row << " | " << l.measured << " | " << l.baseline << " | " << l.ratio << " | " << l.goal
                << " | " << l.met << " |\n";
        };
        print(header);
        out << "|---|---:|---|---:|---|---|\n";
        for (const Line& l : lines) print(l);
    } else {
        // Each column is as wide as its widest cell, the header included.
        size_t w[6] = {};
        auto widen = [&](const Line& l) {
            const std::string* f[6] = {&l.row, &l.measured, &l.baseline, &l.ratio, &l.goal, &l.met};
            for (int i = 0; i < 6; ++i) w[i] = std::max(w[i], f[i]->size());
        };
        widen(header);
        for (const Line& l : lines) widen(l);
        auto print = [&](const Line& l) {
            const std::string* f[6] = {&l.row, &l.measured, &l.baseline, &l.ratio, &l.goal, &l.met};
            for (int i = 0; i < 6; ++i) {
                // The measured and ratio columns are right-aligned.
                const bool right = i == 1 || i == 3;
                const std::string pad(w[i] - f[i]->size(), ' ');
                out << (right ? pad + *f[i] : *f[i] + pad) << (i < 5 ? "  " : "\n");
            }
        };
        print(header);
        for (const Line& l : lines) print(l);
    }
    out << (markdown ? "\n" : "") << goals.size() - static_cast<size_t>(missed) << " of " << goals.size()
        << " goals met\n";
    return missed;
}

}  // namespace vorla::bench
