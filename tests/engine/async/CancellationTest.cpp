/*
 * Checks cancellation from the bare token up to whole engine frames. The first tests use sources,
 * tokens and registrations alone, where callbacks run directly inside Cancel. The later ones pass
 * a token to an awaiter and tick the engine: the coroutine does not resume inside Cancel but in
 * the scheduler's next pass, with OperationCanceledError. The last test ties a token to a
 * component's destruction. WaitWithToken turns each outcome into a trace entry with its frame,
 * which shows both what happened and when.
 */
#include <optional>
#include <string>

#include "AsyncTestSupport.h"
#include "engine/async/Awaiters.h"
#include "engine/async/CancellationRegistration.h"
#include "engine/async/CancellationTokenSource.h"
#include "engine/async/DestroyCancellationToken.h"
#include "engine/async/FireAndForget.h"
#include "engine/async/OperationCanceledError.h"
#include "engine/core/Time.h"

namespace engine::testing {
namespace {

TEST(CancellationTokenTest, ADefaultTokenCanNeverBeCancelled)
{
    CancellationToken token;
    EXPECT_FALSE(token.CanBeCancelled());
    EXPECT_FALSE(token.IsCancellationRequested());
    EXPECT_NO_THROW(token.ThrowIfCancellationRequested());
    bool called = false;
    // With no source behind the token the callback can never run, so the registration is not kept.
    CancellationRegistration registration(token, [&] { called = true; });
    EXPECT_FALSE(registration.IsRegistered());
    EXPECT_FALSE(called);
}

TEST(CancellationTokenTest, CopiesOfASourceShareOneStateAndTheLastOneGoingEndsCancellability)
{
    CancellationToken token;
    {
        CancellationTokenSource source;
        token = source.Token();
        EXPECT_TRUE(token.CanBeCancelled());
        {
            CancellationTokenSource copy = source;
            EXPECT_EQ(copy.Token(), token);
        }
        EXPECT_TRUE(token.CanBeCancelled()) << "one source is left";
    }
    // With the last source gone nobody can cancel any more, so the token stops being cancellable,
    // though it was never cancelled.
    EXPECT_FALSE(token.CanBeCancelled());
    EXPECT_FALSE(token.IsCancellationRequested());

    CancellationTokenSource source;
    CancellationToken cancelled = source.Token();
    CancellationTokenSource copy = source;
    // Cancelling through the copy is seen by the source and the token, and the second call changes
    // nothing.
    copy.Cancel();
    copy.Cancel();
    EXPECT_TRUE(source.IsCancellationRequested());
    EXPECT_TRUE(cancelled.IsCancellationRequested());
    EXPECT_THROW(cancelled.ThrowIfCancellationRequested(), OperationCanceledError);
    CancellationTokenSource moved = std::move(source);
    EXPECT_TRUE(moved.IsCancellationRequested());
    EXPECT_TRUE(cancelled.CanBeCancelled()) << "a cancelled token stays cancelled";
}

TEST(CancellationTokenTest, RegistrationsRunInOrderOnceAndNeverAfterTheyAreGone)
{
    CancellationTokenSource source;
    std::vector<std::string> calls;
    // Declared ahead of first so that the callbacks can capture these holders by reference and end
    // registrations that are created later.
    std::optional<CancellationRegistration> second;
    std::optional<CancellationRegistration> dropped;
    std::optional<CancellationRegistration> self;
    CancellationRegistration first(source.Token(), [&] {
        calls.push_back("first");
        second.reset(); // dropped by an earlier callback of the same Cancel: never called
    });
    second.emplace(source.Token(), [&] { calls.push_back("second"); });
    dropped.emplace(source.Token(), [&] { calls.push_back("dropped"); });
    self.emplace(source.Token(), [&] {
        calls.push_back("self");
        self.reset(); // a registration may end inside its own callback
    });
    CancellationRegistration last(source.Token(), [&] { calls.push_back("last"); });
    dropped.reset();

    source.Cancel();
    source.Cancel();
    // dropped ended before Cancel and second during it, so neither appears; the repeated Cancel
    // adds no entries.
    EXPECT_EQ(calls, (std::vector<std::string> {"first", "self", "last"}));

    CancellationRegistration late(source.Token(), [&] { calls.push_back("late"); });
    EXPECT_EQ(calls.back(), "late") << "a registration on a cancelled token runs at once";
    EXPECT_FALSE(late.IsRegistered());
}

TEST(CancellationTokenTest, ACallbackMayDestroyTheSourceThatCancels)
{
    auto source = std::make_unique<CancellationTokenSource>();
    // Taken beforehand, since source is empty after Cancel. The shared state has to outlive the
    // source object: the second callback still runs and the token still answers.
    CancellationToken token = source->Token();
    int calls = 0;
    CancellationRegistration a(token, [&] {
        ++calls;
        source.reset();
    });
    CancellationRegistration b(token, [&] { ++calls; });
    source->Cancel();
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(token.IsCancellationRequested());
}

class CancellationTest : public AsyncTest { };

enum class Wait { NextFrame, Seconds, Realtime, Until };

// Apart from the next-frame case the waits last 10 s, which is 40 frames, or forever, so within
// these tests only a cancellation ends them. The try block also catches an error thrown before any
// suspension.
Task<void> WaitWithToken(Wait kind, CancellationToken token, std::vector<std::string>* trace)
{
    try {
        switch (kind) {
        case Wait::NextFrame:
            co_await NextFrame(token);
            break;
        case Wait::Seconds:
            co_await WaitForSeconds(10.0f, token);
            break;
        case Wait::Realtime:
            co_await WaitForSecondsRealtime(10.0f, token);
            break;
        case Wait::Until: {
            auto never = [] { return false; };
            co_await WaitUntil(never, token);
        } break;
        }
        trace->push_back("completed@" + std::to_string(Time::FrameCount()));
    } catch (const OperationCanceledError&) {
        trace->push_back("canceled@" + std::to_string(Time::FrameCount()));
    }
}

struct WaitRow {
    const char* name;
    Wait kind;
};
const WaitRow kWaits[] = {
    {"next frame", Wait::NextFrame},
    {"seconds", Wait::Seconds},
    {"realtime", Wait::Realtime},
    {"wait until", Wait::Until},
};

TEST_F(CancellationTest, AwaitingWithACancelledTokenThrowsWithoutSuspending)
{
    for (const WaitRow& row : kWaits) {
        SCOPED_TRACE(row.name);
        trace.clear();
        // Each row needs a fresh source, because cancellation cannot be undone.
        CancellationTokenSource source;
        source.Cancel();
        FireAndForget(WaitWithToken(row.kind, source.Token(), &trace));
        // The entry exists without a tick, so the error was thrown inside FireAndForget, in the
        // current frame.
        EXPECT_EQ(trace, (std::vector<std::string> {"canceled@" + std::to_string(Time::FrameCount())}));
        EXPECT_EQ(Tasks().WaitingCount(), 0u);
    }
}

TEST_F(CancellationTest, CancellingDuringAWaitResumesTheWaiterInTheNextPassWithTheError)
{
    for (const WaitRow& row : kWaits) {
        SCOPED_TRACE(row.name);
        trace.clear();
        CancellationTokenSource source;
        FireAndForget(WaitWithToken(row.kind, source.Token(), &trace));
        // A next-frame wait would complete in the first tick, so it is cancelled right away; the
        // others are cancelled after two frames of waiting.
        if (row.kind != Wait::NextFrame)
            Tick(2);
        source.Cancel();
        EXPECT_TRUE(trace.empty()) << "never resumed inside Cancel";
        Tick();
        EXPECT_EQ(trace, (std::vector<std::string> {"canceled@" + std::to_string(Time::FrameCount())}));
        EXPECT_EQ(Tasks().WaitingCount(), 0u);
    }
}

TEST_F(CancellationTest, AWaitThatEndedIsNotTouchedByALaterCancel)
{
    CancellationTokenSource source;
    FireAndForget(WaitWithToken(Wait::NextFrame, source.Token(), &trace));
    Tick();
    ASSERT_EQ(trace.size(), 1u);
    source.Cancel();
    Tick();
    // Another tick has passed since completion, hence the frame count minus one. A second entry
    // would mean the late Cancel reached the coroutine again.
    EXPECT_EQ(trace, (std::vector<std::string> {"completed@" + std::to_string(Time::FrameCount() - 1)}));
}

TEST_F(CancellationTest, TheDestroyTokenOfAComponentFiresWhenItsDestructionIsCarriedOut)
{
    Ref<TestBehaviour> owner = MakeBehaviour();
    CancellationToken token = GetDestroyCancellationToken(*owner);
    EXPECT_EQ(GetDestroyCancellationToken(*owner), token) << "one per component";
    EXPECT_TRUE(token.CanBeCancelled());
    FireAndForget(WaitWithToken(Wait::Seconds, token, &trace));

    Object::Destroy(owner.Get());
    EXPECT_FALSE(token.IsCancellationRequested()) << "destruction is deferred to the end of the frame";
    Tick();
    EXPECT_TRUE(token.IsCancellationRequested());
    // The destruction comes after the scheduler's pass of that frame, so the waiter resumes one
    // frame later.
    EXPECT_TRUE(trace.empty());
    Tick();
    EXPECT_EQ(trace, (std::vector<std::string> {"canceled@" + std::to_string(Time::FrameCount())}));

    Ref<TestBehaviour> other = MakeBehaviour("Other");
    EXPECT_NE(GetDestroyCancellationToken(*other), token);
    CancellationToken otherToken = GetDestroyCancellationToken(*other);
    // Immediate destruction fires the token within the call, with no tick.
    Object::DestroyImmediate(other.Get());
    EXPECT_TRUE(otherToken.IsCancellationRequested());
}

} // namespace
} // namespace engine::testing
