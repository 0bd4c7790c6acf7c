/*
 * Applies one length rule on both ways a clip gets its data, construction and content loading.
 */
#include "engine/audio/AudioClip.h"

#include <cmath>
#include <stdexcept>

#include "engine/content/ContentError.h"

GC_REGISTER_CONFIG(engine::audio::AudioClip)

namespace engine::audio {

AudioClip::AudioClip(std::string name, float lengthSeconds) : length(lengthSeconds)
{
    // Named first so the error below can quote the name.
    SetName(std::move(name));
    // NaN < 0 is false, so the finite test is what catches NaN.
    if (!std::isfinite(length) || length < 0)
        throw std::invalid_argument(
            "Audio clip '" + GetName() + "': the length must be a finite number of seconds, 0 or more");
}

void AudioClip::OnAfterDeserialize()
{
    if (!std::isfinite(length) || length < 0)
        throw content::ContentError(
            "Audio clip '" + GetName() + "': the length must be a finite number of seconds, 0 or more");
}

} // namespace engine::audio
