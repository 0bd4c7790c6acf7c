#pragma once
#include "engine/async/detail/SignalState.h"

namespace engine::detail {

// The state a CancellationTokenSource shares with its tokens. `sources` counts the live sources: once
// the last one is gone without cancelling, no token of it can ever be cancelled.
class CancellationState final : public SignalState {
public:
    int sources = 0;
};

} // namespace engine::detail
