#include "apps/launcher/TransferRate.h"

namespace launcher {

void TransferRate::Add(double seconds, std::int64_t bytes)
{
    if (!samples_.empty() && (bytes < samples_.back().bytes || seconds < samples_.back().seconds)) {
        samples_.clear();
    }
    samples_.push_back({seconds, bytes});
    // The oldest sample kept is the last one at or before the window's start, so the window is
    // always fully covered.
    while (samples_.size() > 2 && samples_[1].seconds <= seconds - window_) {
        samples_.pop_front();
    }
}

std::optional<double> TransferRate::BytesPerSecond() const
{
    if (samples_.size() < 2) {
        return std::nullopt;
    }
    const Sample& first = samples_.front();
    const Sample& last = samples_.back();
    const double span = last.seconds - first.seconds;
    if (!(span > 0)) {
        return std::nullopt;
    }
    return static_cast<double>(last.bytes - first.bytes) / span;
}

} // namespace launcher
