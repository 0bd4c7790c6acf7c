/*
 * Keeps count of the live sources in the shared state, from which tokens tell whether a
 * cancellation can still come: construction and copying add one, moving carries the count over,
 * and Release gives it back.
 */
#include "engine/async/CancellationTokenSource.h"

#include <utility>

namespace engine {

CancellationTokenSource::CancellationTokenSource() : state_(std::make_shared<detail::CancellationState>())
{
    state_->sources = 1;
}

CancellationTokenSource::CancellationTokenSource(const CancellationTokenSource& other) : state_(other.state_)
{
    if (state_)
        ++state_->sources;
}

// The count stays the same, as one owner replaces another; the null left in `other` makes its
// later Release do nothing.
CancellationTokenSource::CancellationTokenSource(CancellationTokenSource&& other) noexcept
    : state_(std::exchange(other.state_, nullptr))
{
}

CancellationTokenSource& CancellationTokenSource::operator=(const CancellationTokenSource& other)
{
    // On self-assignment, Release would null other.state_ before it is copied.
    if (this == &other || state_ == other.state_)
        return *this;
    Release();
    state_ = other.state_;
    if (state_)
        ++state_->sources;
    return *this;
}

CancellationTokenSource& CancellationTokenSource::operator=(CancellationTokenSource&& other) noexcept
{
    if (this == &other)
        return *this;
    Release();
    state_ = std::exchange(other.state_, nullptr);
    return *this;
}

CancellationTokenSource::~CancellationTokenSource() { Release(); }

void CancellationTokenSource::Cancel()
{
    // A local owner: a callback may destroy this source, and with it the last other reference.
    auto state = state_;
    if (state)
        state->Set();
}

void CancellationTokenSource::Release()
{
    // With two copies the count goes 2, 1, 0; at 0 an uncancelled token stops being cancellable,
    // though it still holds the state.
    if (state_)
        --state_->sources;
    state_.reset();
}

} // namespace engine
