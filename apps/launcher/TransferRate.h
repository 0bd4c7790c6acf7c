#pragma once
// The speed of a download, measured over the last few seconds, so the figure follows changes of
// pace without jumping at every frame.
#include <cstdint>
#include <deque>
#include <optional>

namespace launcher {

class TransferRate {
public:
    explicit TransferRate(double windowSeconds = 5.0) : window_(windowSeconds) { }

    // The byte count reached at `seconds` (any steady time base). A count below the previous one
    // means a new download: the samples start over.
    void Add(double seconds, std::int64_t bytes);
    // Bytes per second between the oldest sample of the window and the newest; none until two
    // samples lie apart in time.
    std::optional<double> BytesPerSecond() const;
    void Reset() { samples_.clear(); }

private:
    struct Sample {
        double seconds;
        std::int64_t bytes;
    };
    double window_;
    std::deque<Sample> samples_;
};

} // namespace launcher
