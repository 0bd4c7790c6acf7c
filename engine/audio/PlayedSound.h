#pragma once
#include <string>

namespace engine::audio {

// One sound started by an audio source, as the per-engine record keeps it.
struct PlayedSound {
    std::string clip;
    // The volume it started with: the source's volume times the one-shot scale, 0 while muted,
    // clamped to 0..1.
    float volume = 1;
    // Unscaled engine time when it started.
    float time = 0;
    bool oneShot = false;
    bool loop = false;
    // The name of the object of the source that played it.
    std::string source;
};

} // namespace engine::audio
