// A progress bar on stderr for long renders: shown only when stderr is a
// terminal and once the work has taken more than a second; erased at the end.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace vorla::cli {

class Progress {
public:
    Progress(bool enabled, std::string label, int64_t total);
    ~Progress();
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

    void Update(int64_t done);
    // Erases the bar, if one was drawn.
    void Finish();

private:
    using Clock = std::chrono::steady_clock;
    bool m_enabled;
    bool m_shown = false;
    std::string m_label;
    int64_t m_total;
    Clock::time_point m_start;
    Clock::time_point m_last_draw;
};

}  // namespace vorla::cli
