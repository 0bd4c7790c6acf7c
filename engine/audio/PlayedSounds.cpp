/*
 * Reads and empties the sound list kept as a service of the current engine.
 */
#include "engine/audio/PlayedSounds.h"

#include "engine/audio/detail/SoundRecord.h"
#include "engine/core/Engine.h"

namespace engine::audio {

const std::vector<PlayedSound>& PlayedSounds()
{
    static const std::vector<PlayedSound> none;
    if (!Engine::HasCurrent())
        return none;
    // This is the live list, not a copy: later plays and ClearPlayedSounds change what the caller
    // sees.
    return Engine::Current().Service<detail::SoundRecord>().sounds;
}

void ClearPlayedSounds()
{
    if (Engine::HasCurrent())
        Engine::Current().Service<detail::SoundRecord>().sounds.clear();
}

} // namespace engine::audio
