/*
 * Checks how a TweenFrame applies its list of property entries when its tween completes, which
 * opens the frame, and puts the old values back when the tween rewinds, which closes it. The entry
 * tests build an empty frame, push entries and drive CreateTween, Complete and, where closing
 * matters, Rewind by hand, without ticking the engine. The looping test leaves that to a
 * TweenTimeline and Tick. Entries that cannot run are checked through the log as well as through
 * their targets.
 */
#include <gtest/gtest.h>

#include "Plugins/TweenTimeline/Runtime/Frame/TweenFrame.h"
#include "Plugins/TweenTimeline/Runtime/KestroUtils.h"
#include "Plugins/TweenTimeline/Runtime/TweenTimeline.h"
#include "engine/core/GameObject.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "tests/support/LogRecorder.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestEngineOptions.h"

namespace Kestro {
namespace {

using engine::GameObject;
using engine::Ref;
using engine::Vector2;
using engine::Vector3;
using engine::ui::RectTransform;
using Type = TweenFrame::PropertyType;

class TweenFrameTest : public ::testing::Test {
protected:
    Ref<TweenFrame> MakeFrame()
    {
        // Kept in the fixture so that a test can add a TweenTimeline beside the frame. The name
        // "frame" is also what the empty slot warning is expected to print.
        host = GameObject::Create("frame");
        auto frame = host->AddComponent<TweenFrame>();
        // Drops whatever entries a new frame starts with, so slot numbers and the size of
        // Targets() count only what a test pushes.
        frame->properties.clear();
        return frame;
    }
    // End values and flags are left to the test. A null target is allowed and gives an entry
    // without a Target.
    static std::shared_ptr<TweenFrame::FrameProperty> Entry(Type type, engine::Component* target)
    {
        auto p = std::make_shared<TweenFrame::FrameProperty>();
        p->Property = type;
        p->Target = Ref<engine::Component>(target);
        return p;
    }
    Ref<RectTransform> MakeRect(const std::string& name, engine::Transform* parent = nullptr)
    {
        Ref<GameObject> object = parent ? GameObject::Create(name, *parent) : GameObject::Create(name);
        return object->AddComponent<RectTransform>();
    }
    // Opens the frame's scopes (its sequence completes) and closes them (it rewinds).
    static void Open(TweenFrame& frame) { frame.CreateTween(true, true)->Complete(); }

    // Members are built in this order and destroyed in reverse. The engine takes its options from
    // the directory's path, so the directory must come first and go last; host is released while
    // the engine still exists.
    gctest::TempDir dir;
    engine::Engine engine {gctest::TestEngineOptions(dir.Path())};
    Ref<GameObject> host;
};

TEST_F(TweenFrameTest, ARelativePositionOnAUiRectangleMovesItsAnchoredPositionAndRewindsExactly)
{
    auto frame = MakeFrame();
    auto rect = MakeRect("panel");
    rect->SetAnchoredPosition({3, 4});
    auto entry = Entry(Type::Position, rect.Get());
    // The end value is added to the position found at opening: {3, 4} plus {10, 0} gives {13, 4}.
    entry->IsRelative = true;
    entry->EndValueVector3 = {10, 0, 0};
    frame->properties.push_back(entry);
    auto tween = frame->CreateTween(true, true);
    // An auto-killed tween would be gone after Complete, with nothing left to rewind.
    tween->SetAutoKill(false);
    tween->Complete();
    EXPECT_EQ(rect->AnchoredPosition(), (Vector2 {13, 4}));
    tween->Rewind();
    EXPECT_EQ(rect->AnchoredPosition(), (Vector2 {3, 4}));
}

TEST_F(TweenFrameTest, TwoEntriesOnOneTargetCloseInTheSameOrderAndEndAtTheFirstValue)
{
    auto frame = MakeFrame();
    Ref<GameObject> box = GameObject::Create("box");
    // Opening runs in list order: the first entry remembers 0 and sets 5, the second remembers 5
    // and sets 9. Closing in that same order writes 0 and then 5, so x ends at 5; closing in
    // reverse would give 0.
    for (float x : {5.0f, 9.0f}) {
        auto e = Entry(Type::LocalPosition, &box->GetTransform());
        e->EndValueVector3 = {x, 0, 0};
        frame->properties.push_back(e);
    }
    auto tween = frame->CreateTween(true, true);
    tween->SetAutoKill(false);
    tween->Complete();
    EXPECT_FLOAT_EQ(box->GetTransform().LocalPosition().x, 9);
    tween->Rewind();
    EXPECT_FLOAT_EQ(box->GetTransform().LocalPosition().x, 5) << "the second restores the first's value";
}

TEST_F(TweenFrameTest, EntriesWithoutATargetAndEmptySlotsAreSkipped)
{
    gctest::LogRecorder log;
    auto frame = MakeFrame();
    Ref<GameObject> shown = GameObject::Create("shown");
    auto active = Entry(Type::Active, nullptr);
    // Only TargetGameObject is set here, which does not make up for the null Target, so the object
    // stays active.
    active->TargetGameObject = shown;
    active->OptionalBool = false;
    frame->properties.push_back(active);
    frame->properties.push_back(nullptr);
    Open(*frame);
    EXPECT_TRUE(shown->ActiveSelf()) << "an Active entry needs a Target too";
    EXPECT_TRUE(log.Contains(engine::LogType::Warning, "TweenFrame on frame: property slot 1 is empty and is skipped."));
    // Both slots are still counted, the one without a target and the empty one.
    EXPECT_EQ(frame->Targets().size(), 2u);
}

TEST_F(TweenFrameTest, FadeWorksOnCanvasGroupsAndGraphicsAndAWrongKindStopsThePass)
{
    gctest::LogRecorder log;
    auto frame = MakeFrame();
    Ref<GameObject> ui = GameObject::Create("ui");
    auto group = ui->AddComponent<engine::ui::CanvasGroup>();
    auto image = GameObject::Create("icon")->AddComponent<engine::ui::Image>();
    auto fadeGroup = Entry(Type::Fade, group.Get());
    fadeGroup->EndValueFloat = 0.25f;
    auto fadeImage = Entry(Type::Fade, image.Get());
    fadeImage->EndValueFloat = 0.5f;
    Ref<GameObject> plain = GameObject::Create("plain");
    // Placed third on purpose: the two fades before it must already have been applied, and the
    // scale after it must not run once this one has thrown.
    auto fadeTransform = Entry(Type::Fade, &plain->GetTransform());
    auto scale = Entry(Type::Scale, &plain->GetTransform());
    scale->EndValueVector3 = {2, 2, 2};
    for (auto& e : {fadeGroup, fadeImage, fadeTransform, scale})
        frame->properties.push_back(e);
    Open(*frame);
    EXPECT_FLOAT_EQ(group->Alpha(), 0.25f);
    EXPECT_FLOAT_EQ(image->GetColor().a, 0.5f);
    EXPECT_FLOAT_EQ(image->GetColor().r, 1) << "only the alpha changes";
    EXPECT_EQ(log.Count(engine::LogType::Exception), 1) << "the transform cannot fade";
    EXPECT_EQ(plain->GetTransform().LocalScale(), Vector3::One()) << "the scopes after the failing one do not run";
}

TEST_F(TweenFrameTest, SetPivotKeepsTheWorldPositionUnderAUiParent)
{
    struct Row {
        float parentScale;
        Vector3 shift;
    };
    // Going from the centre to the corner of a 100 x 100 rectangle is 50 units on each axis. The
    // expected shift is that distance times the parent scale squared: 50 at scale 1, and 50 x 0.5
    // x 0.5 = 12.5 at scale 0.5.
    const Row rows[] = {{1, {50, 50, 0}}, {0.5f, {12.5f, 12.5f, 0}}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.parentScale);
        auto parent = MakeRect("parent");
        parent->GetTransform().SetLocalScale({row.parentScale, row.parentScale, 1});
        auto rect = MakeRect("child", &parent->GetTransform());
        rect->SetSizeDelta({100, 100});
        // Read after the parent's scale and the size are set, so the difference measured below
        // comes from SetPivot alone.
        Vector3 before = rect->GetTransform().Position();
        TweenFrame::SetPivot(*rect, {0, 0});
        EXPECT_EQ(rect->Pivot(), (Vector2 {0, 0}));
        EXPECT_EQ(rect->GetTransform().Position(), before + row.shift);
        engine::Object::DestroyImmediate(parent->GetGameObject().Get());
    }
}

TEST_F(TweenFrameTest, APivotEntryWithoutAUiParentRestoresOnlyThePivot)
{
    auto frame = MakeFrame();
    auto rect = MakeRect("loose");
    Vector3 position = rect->GetTransform().Position();
    auto pivot = Entry(Type::Pivot, rect.Get());
    pivot->EndValueVector2 = {0, 1};
    frame->properties.push_back(pivot);
    auto tween = frame->CreateTween(true, true);
    tween->SetAutoKill(false);
    tween->Complete();
    EXPECT_EQ(rect->Pivot(), (Vector2 {0, 1}));
    EXPECT_EQ(rect->GetTransform().Position(), position) << "the world position is put back";
    tween->Rewind();
    // The test never sets the starting pivot; it relies on a new RectTransform having its pivot in
    // the centre.
    EXPECT_EQ(rect->Pivot(), (Vector2 {0.5f, 0.5f}));
}

TEST_F(TweenFrameTest, ATargetDestroyedBetweenOpenAndCloseIsSkippedWithAWarning)
{
    gctest::LogRecorder log;
    auto frame = MakeFrame();
    Ref<GameObject> box = GameObject::Create("box");
    auto e = Entry(Type::Scale, &box->GetTransform());
    e->EndValueVector3 = {3, 3, 3};
    frame->properties.push_back(e);
    auto tween = frame->CreateTween(true, true);
    tween->SetAutoKill(false);
    tween->Complete();
    // The entry has already stored a scale to restore, but rewinding now finds no object to write
    // it to. The warning names the kind of entry, not the target.
    engine::Object::DestroyImmediate(box.Get());
    tween->Rewind();
    EXPECT_TRUE(log.Contains(engine::LogType::Warning,
        "TweenFrame: the target of a Scale entry has been destroyed; the entry is skipped."));
}

TEST_F(TweenFrameTest, ALoopingTimelineOpensAndClosesTheFrameOnEveryPass)
{
    auto frame = MakeFrame();
    frame->delay = 0.5f;
    Ref<GameObject> box = GameObject::Create("box");
    auto e = Entry(Type::LocalPosition, &box->GetTransform());
    e->EndValueVector3 = {7, 0, 0};
    frame->properties.push_back(e);
    auto timeline = host->AddComponent<TweenTimeline>();
    auto sequence = timeline->Play();
    // The frame opens at the end of its delay, so this interval is what keeps it open for a while:
    // 0.5 s closed plus 0.5 s open makes a pass of 1 s, or four ticks. Three passes fill the
    // twelve ticks below.
    sequence->AppendInterval(0.5f);
    sequence->SetLoops(3);
    std::vector<float> seen;
    for (int i = 0; i < 12; ++i) {
        engine.Tick(0.25f);
        seen.push_back(box->GetTransform().LocalPosition().x);
    }
    // A pass lasts 1 s: open from 0.5 s, closed again at each new loop, left open at the end.
    EXPECT_EQ(seen, (std::vector<float> {0, 7, 7, 0, 0, 7, 7, 0, 0, 7, 7, 7}));
}

TEST_F(TweenFrameTest, TheFrameIconDecodesOnceAndLabelsFollowTheId)
{
    auto frame = MakeFrame();
    auto icon = frame->CustomIcon();
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->Width(), 24);
    EXPECT_EQ(icon->Height(), 24);
    // The same string must give back the very icon the frame already holds, not a second copy.
    EXPECT_EQ(KestroUtils::ImageFromString(TweenFrame::ICON_FRAME), icon);
    // With no id the label is a generic name in italics; an id replaces it entirely.
    EXPECT_EQ(frame->Label(), "<i>Frame</i>");
    frame->id = "doors open";
    EXPECT_EQ(frame->Label(), "doors open");
}

} // namespace
} // namespace Kestro
