#pragma once
// The per-engine list behind PlayedSounds.
#include <cstddef>
#include <vector>

#include "engine/audio/PlayedSound.h"

namespace engine {
class Engine;
}

namespace engine::audio::detail {

struct SoundRecord {
    // A long-running program keeps playing sounds; the record keeps the newest ones only.
    static constexpr std::size_t kMaxRecorded = 1024;

    explicit SoundRecord(Engine&) { }
    void Add(PlayedSound sound);

    std::vector<PlayedSound> sounds;
};

} // namespace engine::audio::detail
