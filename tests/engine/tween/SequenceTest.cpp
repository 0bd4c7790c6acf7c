/*
 * Builds sequences of tweens, intervals, callbacks and other sequences, then steps the engine and
 * compares values and callback counts with hand-computed times. A tick is a quarter of a second
 * unless a test passes its own step, and the tests' expected values rely on linear tweens. A
 * sequence is put together before its first tick; after that it drives its children and refuses
 * changes.
 */
#include <string>
#include <vector>

#include "tests/support/LogRecorder.h"
#include "tests/engine/tween/TweenTestSupport.h"

namespace engine::tween::testing {
namespace {

class SequenceTest : public TweenTest { };

TEST_F(SequenceTest, ChildrenRunAtTheirInsertionTimePlusTheirOwnDelay)
{
    Value value;
    int called = 0;
    auto master = Tweens::Sequence();
    auto tween = value.To(1, 1);
    tween->SetDelay(0.5f);
    auto callback = Tweens::Sequence();
    callback->InsertCallback(2, [&] { ++called; });
    // The tween ends at 0.5 + 1 = 1.5 s and the nested callback sits at 2 s, so the longer child
    // sets the master's duration of 2.
    master->Insert(0, tween).Insert(0, callback);
    EXPECT_FLOAT_EQ(master->Duration(), 2);

    struct Row {
        int ticks;
        float at;
        float value;
        int called;
    };
    // Ticks add up from row to row, and the second column is the resulting time, used as a label.
    // The tween runs from 0.5 s to 1.5 s, so it is half way at 1.0 s.
    const Row rows[] = {{2, 0.5f, 0, 0}, {2, 1.0f, 0.5f, 0}, {2, 1.5f, 1, 0}, {1, 1.75f, 1, 0}, {1, 2.0f, 1, 1}};
    for (const Row& row : rows) {
        Tick(row.ticks);
        SCOPED_TRACE(row.at);
        EXPECT_FLOAT_EQ(value.v, row.value);
        EXPECT_EQ(called, row.called);
    }
    EXPECT_FALSE(master->IsActive()) << "the master completed and was auto-killed";
    EXPECT_FALSE(tween->IsActive()) << "children die with it";
}

TEST_F(SequenceTest, AppendJoinIntervalAndCallbackBuildAToast)
{
    Ref<GameObject> text = GameObject::Create("toast");
    Transform& transform = text->GetTransform();
    Value alpha;
    bool hidden = false;
    auto toast = Tweens::Sequence();
    // Join starts the move together with the fade, so the pair takes 0.3 s once; with the 1.2 s
    // interval the callback sits at 1.5 s.
    toast->Append(alpha.To(1, 0.3f))
        .Join(Tweens::LocalMoveY(transform, 5, 0.3f))
        .AppendInterval(1.2f)
        .AppendCallback([&] { hidden = true; });
    toast->SetLink(text);
    EXPECT_FLOAT_EQ(toast->Duration(), 1.5f);
    Tick(3, 0.1f);
    EXPECT_NEAR(alpha.v, 1, 1e-5f);
    EXPECT_NEAR(transform.LocalPosition().y, 5, 1e-5f);
    Tick(11, 0.1f);
    EXPECT_FALSE(hidden) << "1.4 s";
    // Goes to 1.6 s, past the callback instead of exactly onto it, so rounding in the summed steps
    // cannot decide the result.
    Tick(2, 0.1f);
    EXPECT_TRUE(hidden);
}

TEST_F(SequenceTest, RewindRestoresChildrenLatestFirst)
{
    Value value;
    auto seq = Tweens::Sequence();
    seq->Append(value.To(10, 1)).Append(value.To(20, 1));
    // Without this the sequence would be killed when it completes at 2 s, and there would be
    // nothing to rewind.
    seq->SetAutoKill(false);
    Tick(8);
    ASSERT_FLOAT_EQ(value.v, 20);
    seq->Rewind();
    EXPECT_FLOAT_EQ(value.v, 0) << "the second restores 10, then the first restores 0";
    seq->Restart();
    // 1.5 s is half way through the second tween: 10 + (20 - 10) * 0.5 = 15.
    Tick(6);
    EXPECT_FLOAT_EQ(value.v, 15) << "the second tween kept its start value of 10";
}

TEST_F(SequenceTest, AnEmptyDelayedChildOpensOnCompletionAndClosesOnEveryRewind)
{
    std::vector<std::string> events;
    auto frame = Tweens::Sequence();
    frame->SetDelay(1);
    frame->OnComplete([&] { events.push_back("open"); }).OnRewind([&] { events.push_back("close"); });
    auto master = Tweens::Sequence();
    // The empty child ends after its 1 s delay and the interval follows it, so one loop lasts 2 s.
    master->Insert(0, frame).AppendInterval(1);
    master->SetLoops(3).SetAutoKill(false);
    EXPECT_FLOAT_EQ(master->Duration(), 2);
    Tick(3);
    EXPECT_TRUE(events.empty()) << "0.75 s";
    Tick(1);
    EXPECT_EQ(events, (std::vector<std::string> {"open"}));
    // Now 24 ticks, or 6 s, have passed, which is three loops. The child opens at 1, 3 and 5 s and
    // closes when the second and third loops begin.
    Tick(20);
    EXPECT_EQ(events, (std::vector<std::string> {"open", "close", "open", "close", "open"}))
        << "each new loop rewinds the children";
    master->Restart();
    EXPECT_EQ(events.back(), "close");
}

TEST_F(SequenceTest, RefusesWhatWouldBreakIt)
{
    struct Row {
        const char* name;
        // Returns the sequence's child count after the attempt.
        std::size_t (*attempt)();
        const char* error;
    };
    const Row rows[] = {
        {"itself",
            [] {
                auto s = Tweens::Sequence();
                s->Append(s);
                return s->ChildCount();
            },
            "Sequence.Append: a sequence cannot contain itself"},
        {"an ancestor",
            [] {
                auto outer = Tweens::Sequence();
                auto inner = Tweens::Sequence();
                outer->Append(inner);
                // The outer sequence already holds the inner one, so accepting this would close a
                // circle of parents.
                inner->Join(outer);
                return inner->ChildCount();
            },
            "Sequence.Join: a sequence cannot contain itself"},
        {"a tween already nested",
            [] {
                auto a = Tweens::Sequence();
                auto b = Tweens::Sequence();
                auto t = Tweens::To<float>([] { return 0.0f; }, [](const float&) {}, 1, 1);
                a->Append(t);
                // The tween belongs to the first sequence by now, and the second must stay empty.
                b->Insert(0, t);
                return b->ChildCount();
            },
            "Sequence.Insert: the tween is already in a sequence"},
        {"a killed tween",
            [] {
                auto s = Tweens::Sequence();
                auto t = Tweens::To<float>([] { return 0.0f; }, [](const float&) {}, 1, 1);
                t->Kill();
                s->Prepend(t);
                return s->ChildCount();
            },
            "Sequence.Prepend: the tween has been killed"},
        {"no tween",
            [] {
                auto s = Tweens::Sequence();
                s->Append(nullptr);
                return s->ChildCount();
            },
            "Sequence.Append: no tween given"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A new recorder for each row, so an error from an earlier row cannot satisfy this one.
        gctest::LogRecorder log;
        EXPECT_EQ(row.attempt(), 0u);
        EXPECT_TRUE(log.Contains(LogType::Error, row.error));
    }
}

TEST_F(SequenceTest, ASequenceCannotChangeOnceStarted)
{
    gctest::LogRecorder log;
    Value value;
    auto seq = Tweens::Sequence();
    seq->Append(value.To(1, 1));
    Tick(1);
    // Both calls are refused with one error each, yet the first still returns the sequence, so
    // chaining goes on.
    seq->AppendInterval(5).Append(value.To(2, 1));
    EXPECT_FLOAT_EQ(seq->Duration(), 1);
    EXPECT_EQ(log.Count(LogType::Error), 2);
}

TEST_F(SequenceTest, NestedTweensAreDrivenByTheirSequenceButCanBeKilled)
{
    gctest::LogRecorder log;
    Value a, b;
    auto seq = Tweens::Sequence();
    auto ta = a.To(4, 1);
    auto tb = b.To(4, 1);
    // Joining to an empty sequence places the tween at 0, so both run side by side at 4 units per
    // second.
    seq->Join(ta).Join(tb);
    ta->Pause();
    EXPECT_TRUE(log.Contains(LogType::Warning, "Tween.Pause: a tween inside a sequence is driven by that sequence"));
    Tick(1);
    EXPECT_FLOAT_EQ(a.v, 1) << "the pause was ignored";
    tb->Kill();
    Tick(1);
    EXPECT_FLOAT_EQ(a.v, 2);
    EXPECT_FLOAT_EQ(b.v, 1) << "the killed child is skipped";
    EXPECT_EQ(Manager().ActiveCount(), 1u) << "only the sequence is a root";
}

TEST_F(SequenceTest, PrependShiftsEverythingAndEndlessChildrenPlayOnce)
{
    gctest::LogRecorder log;
    Value value;
    int called = 0;
    auto seq = Tweens::Sequence();
    auto endless = value.To(2, 1);
    endless->SetLoops(-1);
    // The tween counts as one pass of 1 s. Prepending moves it to 0.5 to 1.5 s and moves the
    // callback from 1 s to 1.5 s.
    seq->Append(endless).AppendCallback([&] { ++called; }).PrependInterval(0.5f);
    EXPECT_TRUE(log.Contains(LogType::Warning, "Sequence: a tween with endless loops plays once inside a sequence"));
    EXPECT_FLOAT_EQ(seq->Duration(), 1.5f);
    Tick(2);
    EXPECT_FLOAT_EQ(value.v, 0);
    Tick(4);
    EXPECT_FLOAT_EQ(value.v, 2);
    EXPECT_EQ(called, 1);
}

TEST_F(SequenceTest, KillingASequenceKillsItsChildrenAndCallsTheirKillCallbacks)
{
    std::vector<std::string> killed;
    auto inner = Tweens::Sequence();
    inner->OnKill([&] { killed.push_back("inner"); });
    auto outer = Tweens::Sequence();
    outer->Append(inner).AppendInterval(1);
    outer->OnKill([&] { killed.push_back("outer"); });
    outer->Kill();
    // The child's callback comes before the parent's own.
    EXPECT_EQ(killed, (std::vector<std::string> {"inner", "outer"}));
    EXPECT_FALSE(inner->IsActive());
}

TEST_F(SequenceTest, ACallbackThatKillsItsOwnSequenceEndsThePass)
{
    Value value;
    std::shared_ptr<Sequence> seq = Tweens::Sequence();
    // The callback captures the pointer by reference; a copy would make the sequence own itself
    // and it would never expire. In the first tick the tween writes 4 * 0.25 = 1 before the kill.
    seq->InsertCallback(0.25f, [&] { seq->Kill(); }).Insert(0, value.To(4, 1));
    std::weak_ptr<Sequence> watch = seq;
    Tick(1);
    // The pointer is empty from here on, so the callback must not run again in the next tick.
    seq.reset();
    Tick(1);
    EXPECT_TRUE(watch.expired()) << "nothing keeps a killed sequence alive";
    EXPECT_FLOAT_EQ(value.v, 1);
}

} // namespace
} // namespace engine::tween::testing
