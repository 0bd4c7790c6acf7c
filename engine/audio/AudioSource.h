#pragma once
// Plays clips. No sound reaches a device: each play is recorded in the engine's list of played
// sounds (PlayedSounds.h), and the source tracks what would be audible by the unscaled clock (a
// clip plays for its length; a looping clip until stopped).
#include "engine/audio/AudioClip.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace engine {
template<class T> class FieldTable;
}

namespace engine::audio {

class AudioSource : public Behaviour {
public:
    Ref<AudioClip> clip;
    // 0..1; Play and PlayOneShot clamp what they record.
    float volume = 1;
    // Plays the clip whenever the source becomes active and enabled.
    bool playOnAwake = false;
    bool loop = false;
    bool mute = false;

    // Starts `clip` from the beginning (restarting it when it plays); without a clip a warning is
    // logged and nothing is recorded. Needs the source active and enabled, as a real source does:
    // otherwise a warning, nothing recorded.
    void Play();
    // Plays `oneShot` once over whatever plays, scaled by `volumeScale`; it does not stop with
    // Stop (nor make IsPlaying true). A null clip logs a warning and records nothing.
    void PlayOneShot(Ref<AudioClip> oneShot, float volumeScale = 1);
    void Stop();
    bool IsPlaying() const;

    float GetVolume() const { return volume; }
    void SetVolume(float v);

    // Serialized fields: volume, playOnAwake, loop, mute. The clip is set by code.
    static void RegisterFields(FieldTable<AudioSource>& table);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    // Records a start of `played`; false (warning logged) when the source cannot play now.
    bool Record(const AudioClip& played, float volumeScale, bool oneShot);

    bool playing_ = false;
    float playStart_ = 0;
    float playLength_ = 0;
    bool playLoops_ = false;
};

} // namespace engine::audio
