#include <string>

#include "report.h"
#include "suite.h"

namespace vorla::bench {

std::vector<Goal> AllGoals()
{
    std::vector<Goal> goals;
    auto times = [&](std::string row, std::string subject, std::string baseline, double limit) {
        goals.push_back({std::move(row), std::move(subject), std::move(baseline), GoalKind::kAtMostTimes, limit});
    };
    [[maybe_unused]] auto faster = [&](std::string row, std::string subject, std::string baseline, double limit) {
        goals.push_back({std::move(row), std::move(subject), std::move(baseline), GoalKind::kAtLeastFaster, limit});
    };

    // Each module row against its floor.
    times("ovenda note cycle", "ovenda/note", "floor/ovenda", 1.5);
    times("morvet note cycle", "morvet/note", "floor/morvet", 1.5);
    const char* pitch_names[3] = {"Oct", "Khz", "Hz"};
    const char* time_names[2] = {"s", "ms"};
    for (int pitch = 0; pitch < 3; ++pitch)
        for (int time = 0; time < 2; ++time)
            times(std::string("durvane ") + pitch_names[pitch] + " " + time_names[time] + ", streaming",
                  DurvaneRow(pitch, time), DurvaneFloor(pitch, time), 1.5);
    for (int contour = 0; contour <= 38; ++contour)
        times("vimbel contour " + std::to_string(contour) + (contour == 36 ? " (off)" : ""), VimbelRow(contour),
              VimbelFloor(contour), 1.5);

#ifdef VORLA_BENCH_RUZODURU
    // The spectral voice against oscillator banks of the same partials.
    faster("ruzoduru defaults vs textbook bank", "ruzoduru/defaults", "bank/textbook-256", 20.0);
    faster("ruzoduru defaults vs rotation bank", "ruzoduru/defaults", "bank/rotation-256", 2.0);
    faster("ruzoduru 1024 partials x 8 voices vs rotation bank", "ruzoduru/1024x8", "bank/rotation-8x1024", 5.0);
    for (const char* size : {"2048", "4096"})
        times(std::string("ruzoduru transform N=") + size + " vs FFTW", std::string("transform/own-") + size,
              std::string("transform/fftw-") + size, 2.0);
#endif

#ifdef VORLA_BENCH_LV2
    // Each module through its LV2 plug-in against the same module through the
    // host: the cheap ones may cost one pass over their ports more, the others
    // a tenth more.
    for (const Lv2Comparison& comparison : Lv2Comparisons()) {
        const std::string row = "LV2 " + comparison.title + " vs host";
        if (comparison.cheap)
            goals.push_back({row, Lv2PluginRow(comparison), Lv2HostRow(comparison), GoalKind::kAtMostPasses, 1.0,
                             Lv2PassRow(comparison)});
        else times(row, Lv2PluginRow(comparison), Lv2HostRow(comparison), 1.1);
    }
#endif

    // Tails into silence against the same path at full level.
    for (const char* module : {"ovenda", "morvet"})
        times(std::string(module) + " release into silence", std::string(module) + "/release-to-silence",
              std::string(module) + "/release-held", 1.2);
#ifdef VORLA_BENCH_RUZODURU
    for (const char* family : {"state-variable", "ladder"})
        times(std::string("ruzoduru ") + family + " filter ring-out into silence",
              std::string("ruzoduru/") + family + "-ring-out", std::string("ruzoduru/") + family + "-held", 1.2);
#endif

    // Sleep: idle objects cost next to nothing.
    times("100 ovenda at rest vs playing", "patch/100-ovenda-at-rest", "patch/100-ovenda-playing", 0.02);

    // Object sizes.
    for (const char* module : {"ovenda", "morvet", "durvane", "vimbel", "koptra"})
        goals.push_back({std::string(module) + " object size", module, "", GoalKind::kAtMostBytes, 4096.0});
#ifdef VORLA_BENCH_RUZODURU
    goals.push_back({"ruzoduru object size", "ruzoduru", "", GoalKind::kAtMostBytes, 1.5 * 1024 * 1024});
#endif
    return goals;
}

}  // namespace vorla::bench
