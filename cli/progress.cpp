/*
 * Draws a text bar on stderr that is redrawn in place with a carriage return and erased by Finish
 * or the destructor.
 */
#include "progress.h"

#include <unistd.h>

#include <cstdio>

namespace vorla::cli {

namespace {

constexpr int kBarWidth = 30;

}  // namespace

// The bar stays off unless it is asked for, stderr is a terminal and total is positive, which also
// keeps the division in Update away from zero.
Progress::Progress(bool enabled, std::string label, int64_t total)
    : m_enabled(enabled && isatty(STDERR_FILENO) != 0 && total > 0),
      m_label(std::move(label)),
      m_total(total),
      m_start(Clock::now()),
      m_last_draw(m_start)
{}

Progress::~Progress() { Finish(); }

void Progress::Update(int64_t done)
{
    if (!m_enabled) return;
    const auto now = Clock::now();
    // Nothing shows in the first second; after that, redraws happen at most every 100 ms.
    if (now - m_start < std::chrono::seconds(1)) return;
    if (m_shown && now - m_last_draw < std::chrono::milliseconds(100)) return;
    m_last_draw = now;
    m_shown = true;
    const double part = static_cast<double>(done) / static_cast<double>(m_total);
    const int filled = static_cast<int>(part * kBarWidth);
    char bar[kBarWidth + 1];
    for (int i = 0; i < kBarWidth; ++i) bar[i] = i < filled ? '#' : '.';
    bar[kBarWidth] = '\0';
    std::fprintf(stderr, "\r%s [%s] %3d%%", m_label.c_str(), bar, static_cast<int>(part * 100.0));
    std::fflush(stderr);
}

void Progress::Finish()
{
    if (!m_shown) return;
    // Spaces cover the widest line drawn: the label, 30 bar cells, and 8 more for " [", "]", " "
    // and "100%".
    std::fprintf(stderr, "\r%*s\r", static_cast<int>(m_label.size()) + kBarWidth + 8, "");
    std::fflush(stderr);
    m_shown = false;
}

}  // namespace vorla::cli
