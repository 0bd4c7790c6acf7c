/*
 * Turns play requests into entries of the engine's sound record and answers from the clock whether
 * a clip would still be heard. Play and PlayOneShot both go through Record, which refuses a source
 * that is not active and enabled. Only Play also stores start time, length and looping, which
 * IsPlaying reads later; no per-frame update is involved.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/detail/SoundRecord.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

GC_REGISTER_COMPONENT(engine::audio::AudioSource)

namespace engine::audio {
namespace detail {

void SoundRecord::Add(PlayedSound sound)
{
    // At 1024 entries this removes 1024 - 1024 + 1 = 1 from the front, so the append below ends at
    // 1024 again.
    if (sounds.size() >= kMaxRecorded)
        sounds.erase(sounds.begin(), sounds.begin() + static_cast<std::ptrdiff_t>(sounds.size() - kMaxRecorded + 1));
    sounds.push_back(std::move(sound));
}

} // namespace detail

namespace {

// NaN needs its own case, because std::clamp would hand it back unchanged.
float Clamped01(float v) { return std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f); }

} // namespace

void AudioSource::RegisterFields(FieldTable<AudioSource>& table)
{
    table.Field("volume", &AudioSource::volume)
        .Field("playOnAwake", &AudioSource::playOnAwake)
        .Field("loop", &AudioSource::loop)
        .Field("mute", &AudioSource::mute);
}

void AudioSource::SetVolume(float v) { volume = Clamped01(v); }

bool AudioSource::Record(const AudioClip& played, float volumeScale, bool oneShot)
{
    if (!IsActiveAndEnabled()) {
        Log::Warning("Can not play a disabled audio source ('" + GetGameObject()->GetName() + "').");
        return false;
    }
    PlayedSound sound;
    sound.clip = played.GetName();
    // The field is public and may hold a value SetVolume never clamped, hence the inner clamp. The
    // outer one bounds the scale: 0.5 times 3 is recorded as 1.
    sound.volume = mute ? 0.0f : Clamped01(Clamped01(volume) * volumeScale);
    sound.time = Time::UnscaledTime();
    sound.oneShot = oneShot;
    sound.loop = !oneShot && loop;
    sound.source = GetGameObject()->GetName();
    Engine::Current().Service<detail::SoundRecord>().Add(std::move(sound));
    return true;
}

void AudioSource::Play()
{
    AudioClip* current = clip.Get();
    if (!current) {
        Log::Warning("Audio source '" + GetGameObject()->GetName() + "' has no clip to play.");
        return;
    }
    // A refused start leaves the playback state as it was.
    if (!Record(*current, 1, false))
        return;
    playing_ = true;
    playStart_ = Time::UnscaledTime();
    playLength_ = current->Length();
    // Copied at the start, so changing the loop field later affects the next Play, not this one.
    playLoops_ = loop;
}

void AudioSource::PlayOneShot(Ref<AudioClip> oneShot, float volumeScale)
{
    AudioClip* played = oneShot.Get();
    if (!played) {
        Log::Warning("Audio source '" + GetGameObject()->GetName() + "': PlayOneShot was given no clip.");
        return;
    }
    Record(*played, volumeScale, true);
}

void AudioSource::Stop() { playing_ = false; }

bool AudioSource::IsPlaying() const
{
    if (!playing_ || !clip)
        return false;
    // A 0.4 second clip started at 10 plays until just before 10.4. playing_ itself stays true
    // after that, until Stop.
    return playLoops_ || Time::UnscaledTime() - playStart_ < playLength_;
}

void AudioSource::OnEnable()
{
    if (playOnAwake && clip)
        Play();
}

void AudioSource::OnDisable() { Stop(); }

} // namespace engine::audio
