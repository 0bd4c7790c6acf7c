#pragma once
// The --plain output: one line per change, no cursor movement, for logs and pipes. An element
// (or a whole dialog) gets a line when it appears and when its line changes. A canvas element
// that keeps changing (a status text with byte counts during a download) gets at most one line
// per interval: its latest line is written once the interval since its last one has passed.
// Dialogs are written at once, always.
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <unordered_map>
#include <vector>

#include "apps/launcher/ScreenFrame.h"

namespace launcher {

class PlainLog {
public:
    // Seconds on a steady time base.
    using Clock = std::function<double()>;
    static constexpr double kDefaultInterval = 1.0;

    PlainLog(std::ostream& out, Clock clock, double interval = kDefaultInterval)
        : out_(out), clock_(std::move(clock)), interval_(interval)
    {
    }

    // Writes the lines the items' changes call for; the number written.
    int Write(const std::vector<PlainItem>& items);
    // A line of our own (an answer given), written at once.
    void Note(const std::string& line);

private:
    struct Written {
        std::string line;
        double at = 0;
        bool seen = false;
    };

    std::ostream& out_;
    Clock clock_;
    double interval_;
    std::unordered_map<std::uintptr_t, Written> written_;
};

} // namespace launcher
