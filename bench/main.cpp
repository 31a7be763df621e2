// The benchmark suite's program: measures the object sizes, runs the
// benchmarks (Google Benchmark flags apply) and prints the table of ratios.
//   --table=FILE   also writes the table as Markdown to FILE
// The exit status is 0 whether or not every goal is met; the table says which.
#include <benchmark/benchmark.h>

#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "report.h"
#include "suite.h"

namespace vorla::bench {

namespace {

std::string TakeOption(int& argc, char** argv, const char* prefix)
{
    std::string value;
    const size_t length = std::strlen(prefix);
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], prefix, length) == 0) value = argv[i] + length;
        else argv[kept++] = argv[i];
    }
    argc = kept;
    return value;
}

}  // namespace

}  // namespace vorla::bench

int main(int argc, char** argv)
{
    using namespace vorla::bench;
    const std::string table_file = TakeOption(argc, argv, "--table=");
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

    const auto sizes = MeasureModuleSizes();
    RegisterEnvelopeBenchmarks();
    RegisterDurvaneBenchmarks();
    RegisterVimbelBenchmarks();
    RegisterPatchBenchmarks();
    RegisterFftwBenchmarks();
    RegisterBankBenchmarks();
#ifdef VORLA_BENCH_RUZODURU
    RegisterRuzoduruBenchmarks();
#endif
#ifdef VORLA_BENCH_LV2
    RegisterLv2Benchmarks();
#endif

    CollectingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    const std::vector<Goal> goals = AllGoals();
    std::cout << "\n";
    PrintTable(std::cout, goals, reporter.Results(), sizes, false);
    if (!table_file.empty()) {
        std::ofstream out(table_file);
        PrintTable(out, goals, reporter.Results(), sizes, true);
    }
    return 0;
}
