#pragma once
// The running engine's record of the sounds its audio sources started, oldest first. Without a
// running engine the record is empty and cannot be cleared.
#include <vector>

#include "engine/audio/PlayedSound.h"

namespace engine::audio {

const std::vector<PlayedSound>& PlayedSounds();
void ClearPlayedSounds();

} // namespace engine::audio
