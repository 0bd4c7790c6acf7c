#pragma once
// A sound asset. Nothing is decoded or played through a device here; a clip is its name and its
// length, which is what the rest of the system and its tests look at.
//
// Content form: {"type": "engine.audio.AudioClip", "fields": {"length": 0.4}}; the name is the
// asset's file name.
#include <string>

#include "engine/content/ConfigAsset.h"

namespace engine::audio {

class AudioClip : public content::ConfigAsset {
public:
    AudioClip() = default;
    // Throws std::invalid_argument for a negative or non-finite length.
    AudioClip(std::string name, float lengthSeconds);

    float Length() const { return length; }

    // Refuses (ContentError) a negative or non-finite length read from content.
    void OnAfterDeserialize() override;

private:
    float length = 0;
    GC_JSON_FIELDS_INTRUSIVE(AudioClip, length)
};

} // namespace engine::audio
