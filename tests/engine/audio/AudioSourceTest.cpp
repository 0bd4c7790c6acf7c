/*
 * Plays clips through an AudioSource and reads back the record of played sounds, which holds clip,
 * volume, time, source name and flags for each play. Playing also sets the state behind IsPlaying,
 * which runs out with engine time, or lasts until a stop when looping; one-shots are recorded but
 * leave that state alone. The fixture supplies an engine, a 0.5 s clip and a source. The last two
 * tests do without an engine, to build clips from content and to read the empty record.
 */
#include "engine/audio/AudioSource.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <stdexcept>

#include "engine/audio/PlayedSounds.h"
#include "engine/content/ConfigAsset.h"
#include "engine/content/ContentError.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "tests/support/LogRecorder.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestEngineOptions.h"

namespace engine::audio {
namespace {

class AudioSourceTest : public ::testing::Test {
protected:
    // Members are built in the order of their declaration, so dir exists before the engine that
    // takes its path, and the engine before the object and component made in the body.
    AudioSourceTest() : engine(gctest::TestEngineOptions(dir.Path())), pop(std::make_unique<AudioClip>("pop", 0.5f))
    {
        source = GameObject::Create("ui_manager")->AddComponent<AudioSource>();
        source->clip = Ref<AudioClip>(pop.get());
    }
    void Tick(int frames, float dt = 0.1f)
    {
        for (int i = 0; i < frames; ++i)
            engine.Tick(dt);
    }

    gctest::TempDir dir;
    Engine engine;
    std::unique_ptr<AudioClip> pop;
    Ref<AudioSource> source;
};

TEST_F(AudioSourceTest, EveryPlayIsRecordedWithItsVolumeAndUnscaledTime)
{
    // Half speed separates the two clocks: after three ticks of 0.1 s unscaled time is 0.3 s and
    // scaled time 0.15 s, and the record must show the former.
    engine.SetTimeScale(0.5f);
    Tick(3);
    source->SetVolume(0.25f);
    source->Play();
    auto chime = std::make_unique<AudioClip>("chime", 1);
    source->PlayOneShot(Ref<AudioClip>(chime.get()), 2);
    ASSERT_EQ(PlayedSounds().size(), 2u);
    const PlayedSound& played = PlayedSounds()[0];
    EXPECT_EQ(played.clip, "pop");
    EXPECT_FLOAT_EQ(played.volume, 0.25f);
    // The tolerance covers the rounding gathered by adding 0.1f three times.
    EXPECT_NEAR(played.time, 0.3f, 1e-5);
    EXPECT_FALSE(played.oneShot);
    EXPECT_EQ(played.source, "ui_manager");
    EXPECT_EQ(PlayedSounds()[1].clip, "chime");
    // The one-shot scale multiplies the source's volume: 0.25 x 2 = 0.5.
    EXPECT_FLOAT_EQ(PlayedSounds()[1].volume, 0.5f);
    EXPECT_TRUE(PlayedSounds()[1].oneShot);
    ClearPlayedSounds();
    EXPECT_TRUE(PlayedSounds().empty());
}

TEST_F(AudioSourceTest, TheRecordedVolumeStaysInRange)
{
    struct Case {
        float volume;
        float scale;
        bool mute;
        float recorded;
    };
    // The product of volume and scale is held to 0 to 1: 0.8 x 3 = 2.4 is recorded as 1, a
    // negative volume or NaN as 0. A muted play is still recorded, at volume 0.
    const Case cases[] = {
        {0.0f, 1, false, 0},
        {1.0f, 1, false, 1},
        {1.5f, 1, false, 1},
        {-0.5f, 1, false, 0},
        {std::numeric_limits<float>::quiet_NaN(), 1, false, 0},
        {0.8f, 0.5f, false, 0.4f},
        {0.8f, 3, false, 1},
        {0.8f, 1, true, 0},
    };
    for (const auto& c : cases) {
        ClearPlayedSounds();
        // Written straight to the field, as authored content and callers do.
        source->volume = c.volume;
        source->mute = c.mute;
        source->PlayOneShot(source->clip, c.scale);
        ASSERT_EQ(PlayedSounds().size(), 1u);
        EXPECT_FLOAT_EQ(PlayedSounds()[0].volume, c.recorded) << c.volume << " x " << c.scale;
    }
}

TEST_F(AudioSourceTest, APlayLastsItsClipAndALoopUntilStopped)
{
    source->Play();
    EXPECT_TRUE(source->IsPlaying());
    // Four ticks reach 0.4 s of the 0.5 s clip and two more reach 0.6 s, so neither check falls on
    // the exact end, where rounding would decide.
    Tick(4);
    EXPECT_TRUE(source->IsPlaying());
    Tick(2);
    EXPECT_FALSE(source->IsPlaying());

    source->loop = true;
    source->Play();
    // Two seconds are four lengths of the clip, so only looping can keep the source playing.
    Tick(20);
    EXPECT_TRUE(source->IsPlaying());
    EXPECT_TRUE(PlayedSounds().back().loop);
    source->Stop();
    EXPECT_FALSE(source->IsPlaying());

    // A one-shot neither makes the source play nor stops with it.
    source->PlayOneShot(source->clip);
    EXPECT_FALSE(source->IsPlaying());
    // loop is still set and no frame passes, so only the deactivation can end this play.
    source->Play();
    source->GetGameObject()->SetActive(false);
    EXPECT_FALSE(source->IsPlaying());
}

TEST_F(AudioSourceTest, WhatCannotPlayIsWarnedAboutAndNotRecorded)
{
    gctest::LogRecorder logs;
    source->clip = {};
    source->Play();
    source->PlayOneShot({});
    // The clip is put back so that the next refusal is due to the disabled source and not to a
    // missing clip.
    source->clip = Ref<AudioClip>(pop.get());
    source->SetEnabled(false);
    source->Play();
    EXPECT_TRUE(PlayedSounds().empty());
    EXPECT_FALSE(source->IsPlaying());
    EXPECT_TRUE(logs.Contains(LogType::Warning, "Audio source 'ui_manager' has no clip to play."));
    EXPECT_TRUE(logs.Contains(LogType::Warning, "Audio source 'ui_manager': PlayOneShot was given no clip."));
    EXPECT_TRUE(logs.Contains(LogType::Warning, "Can not play a disabled audio source ('ui_manager')."));
}

TEST_F(AudioSourceTest, PlayOnAwakePlaysAtEveryEnable)
{
    auto go = GameObject::Create("music");
    // Adding the component to an active object would enable it inside AddComponent, before the
    // clip and playOnAwake are set. Kept inactive, it has its first enable at SetActive(true).
    go->SetActive(false);
    auto music = go->AddComponent<AudioSource>();
    music->clip = Ref<AudioClip>(pop.get());
    music->playOnAwake = true;
    EXPECT_TRUE(PlayedSounds().empty());
    go->SetActive(true);
    EXPECT_EQ(PlayedSounds().size(), 1u);
    EXPECT_TRUE(music->IsPlaying());
    music->SetEnabled(false);
    music->SetEnabled(true);
    EXPECT_EQ(PlayedSounds().size(), 2u);
}

TEST_F(AudioSourceTest, TheRecordKeepsTheNewestSounds)
{
    // These are 1030 plays against a record of 1024, so six do not stay. The scale alternates
    // between 0 and 1, and the last play, i = 1029, is odd and has volume 1.
    for (int i = 0; i < 1030; ++i)
        source->PlayOneShot(source->clip, static_cast<float>(i % 2));
    EXPECT_EQ(PlayedSounds().size(), 1024u);
    EXPECT_FLOAT_EQ(PlayedSounds().back().volume, 1);
}

TEST(AudioClipTest, ClipsComeFromContentAndABadLengthIsRefused)
{
    auto made = content::ConfigRegistry::Create("engine.audio.AudioClip", {{"length", 0.4}}, "popup");
    // made keeps ownership; clip is only a view of the same object and is valid as long as made
    // is.
    auto* clip = dynamic_cast<AudioClip*>(made.get());
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->GetName(), "popup");
    EXPECT_FLOAT_EQ(clip->Length(), 0.4f);
    EXPECT_THROW(
        content::ConfigRegistry::Create("engine.audio.AudioClip", {{"length", -1}}, "bad"), content::ContentError);
    EXPECT_THROW(
        content::ConfigRegistry::Create("engine.audio.AudioClip", {{"length", "long"}}, "bad"), content::ContentError);
    // The constructor itself reports a bad length as std::invalid_argument, while the content
    // route above reports a negative or wrongly typed one as ContentError.
    EXPECT_THROW(AudioClip("bad", std::numeric_limits<float>::infinity()), std::invalid_argument);
}

TEST(PlayedSoundsTest, WithoutAnEngineTheRecordIsEmpty)
{
    // Clearing must be accepted even when no engine exists to hold a record.
    ClearPlayedSounds();
    EXPECT_TRUE(PlayedSounds().empty());
}

} // namespace
} // namespace engine::audio
