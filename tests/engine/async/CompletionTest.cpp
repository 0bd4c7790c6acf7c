/*
 * Checks how values, errors and cancellations reach a coroutine that awaits something completed
 * elsewhere: a TaskCompletionSource, a task wrapped by WithTimeout or WithCancellation, or an
 * operation offering IsDone and OnCompleted. Completing a source or an operation does not run the
 * awaiter; it resumes in the scheduler's next pass, while something already complete is passed
 * through without suspending. Helper coroutines catch the possible errors and write one trace
 * entry, mostly with a frame number, so comparing the trace checks the outcome, its timing and
 * that it came once.
 */
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "AsyncTestSupport.h"
#include "engine/async/Awaiters.h"
#include "engine/async/FireAndForget.h"
#include "engine/async/OperationAwaiter.h"
#include "engine/async/OperationCanceledError.h"
#include "engine/async/Routine.h"
#include "engine/async/TaskCompletionSource.h"
#include "engine/async/TimeoutError.h"
#include "engine/async/WithTimeout.h"
#include "engine/core/Time.h"

namespace engine::testing {
namespace {

class CompletionTest : public AsyncTest { };

std::string Frame() { return "@" + std::to_string(Time::FrameCount()); }

// The task is moved in, so the coroutine frame owns it while suspended. Each way of ending writes
// one entry, for example a=7@2 for the value 7 in frame 2.
Task<void> AwaitCompletion(std::string name, Task<int> task, std::vector<std::string>* trace)
{
    try {
        int value = co_await std::move(task);
        trace->push_back(name + "=" + std::to_string(value) + Frame());
    } catch (const OperationCanceledError&) {
        trace->push_back(name + " canceled" + Frame());
    } catch (const std::runtime_error& error) {
        trace->push_back(name + " failed: " + error.what() + Frame());
    }
}

TEST_F(CompletionTest, ResultReachesEveryAwaiterInTheNextPassNeverInsideSetResult)
{
    TaskCompletionSource<int> source;
    FireAndForget(AwaitCompletion("a", source.Task(), &trace));
    // Task may be called more than once; both tasks wait for the same result and resume in the
    // order they were awaited.
    FireAndForget(AwaitCompletion("b", source.Task(), &trace));
    Tick();
    EXPECT_TRUE(trace.empty());
    source.SetResult(7);
    EXPECT_TRUE(source.IsCompleted());
    EXPECT_TRUE(trace.empty()) << "resumed by the scheduler, not by SetResult";
    Tick();
    EXPECT_EQ(trace, (std::vector<std::string> {"a=7@2", "b=7@2"}));

    FireAndForget(AwaitCompletion("late", source.Task(), &trace));
    EXPECT_EQ(trace.back(), "late=7@2") << "awaiting a completed source does not suspend";

    EXPECT_THROW(source.SetResult(8), std::logic_error);
    EXPECT_FALSE(source.TrySetResult(8));
    EXPECT_FALSE(source.TrySetCanceled());
    EXPECT_EQ(Tasks().WaitingCount(), 0u);
}

TEST_F(CompletionTest, ExceptionCancellationAndAbandonmentReachTheAwaiter)
{
    struct Row {
        const char* name;
        // Takes the optional and not the source, so that a row can destroy the source itself.
        std::function<void(std::optional<TaskCompletionSource<int>>&)> complete;
        std::string expected;
    };
    const Row rows[] = {
        {"exception", [](auto& s) { s->SetException(std::make_exception_ptr(std::runtime_error("no data"))); },
            "t failed: no data"},
        {"canceled", [](auto& s) { s->SetCanceled(); }, "t canceled"},
        {"last source destroyed", [](auto& s) { s.reset(); }, "t canceled"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        trace.clear();
        std::optional<TaskCompletionSource<int>> source {std::in_place};
        // The task is taken before the row completes, since the last row leaves source empty.
        // Destroying the last source counts as cancellation, so the awaiter is not left waiting
        // forever.
        FireAndForget(AwaitCompletion("t", source->Task(), &trace));
        row.complete(source);
        Tick();
        EXPECT_EQ(trace, (std::vector<std::string> {row.expected + Frame()}));
    }
    TaskCompletionSource<int> source;
    EXPECT_THROW(source.SetException(nullptr), std::invalid_argument);
    EXPECT_FALSE(source.IsCompleted());
}

Task<void> AwaitVoid(Task<void> task, std::vector<std::string>* trace)
{
    co_await std::move(task);
    trace->push_back("done" + Frame());
}

TEST_F(CompletionTest, AVoidSourceCompletesItsTasks)
{
    TaskCompletionSource<> source;
    // Copies share one state: the result set on the copy ends the task taken from source, and
    // source then refuses another.
    TaskCompletionSource<> copy = source;
    FireAndForget(AwaitVoid(source.Task(), &trace));
    copy.SetResult();
    Tick();
    EXPECT_EQ(trace, (std::vector<std::string> {"done@1"}));
    EXPECT_FALSE(source.TrySetResult());
}

// --- WithTimeout / WithCancellation ---

Task<int> SlowValue(float seconds, int value, int* destroyed, int* resumed)
{
    // Together with resumed this separates the two endings: a finished task counts in both, a
    // cut-off one only in destroyed.
    Probe local(destroyed);
    co_await WaitForSeconds(seconds);
    ++*resumed;
    co_return value;
}

Task<int> FailsAfter(float seconds)
{
    co_await WaitForSeconds(seconds);
    throw std::runtime_error("inner failed");
}

// Frames are counted from base, so rows running one after another in the same engine can expect
// small fixed numbers. The handler for std::exception stands last, because handlers are tried in
// order and it is the widest.
Task<void> AwaitTimeout(Task<int> task, int base, std::vector<std::string>* trace)
{
    try {
        int value = co_await std::move(task);
        trace->push_back("t=" + std::to_string(value) + "@" + std::to_string(Time::FrameCount() - base));
    } catch (const TimeoutError&) {
        trace->push_back("t timed out@" + std::to_string(Time::FrameCount() - base));
    } catch (const OperationCanceledError&) {
        trace->push_back("t canceled@" + std::to_string(Time::FrameCount() - base));
    } catch (const std::exception& error) {
        trace->push_back(std::string("t failed: ") + error.what());
    }
}

TEST_F(CompletionTest, WithTimeoutPassesTheResultOrDestroysTheLateTaskAndThrows)
{
    struct Row {
        const char* name;
        float taskSeconds;
        float limit;
        float timeScale;
        std::string expected;
        int resumedInner;
    };
    // dt 0.25: a wait of 0.5 s ends in frame 2, a limit of 1 s runs out in frame 4.
    const Row rows[] = {
        {"finishes in time", 0.5f, 1.0f, 1.0f, "t=5@2", 1},
        {"runs out of time", 2.0f, 1.0f, 1.0f, "t timed out@4", 0},
        {"game time: the limit follows the scale", 2.0f, 1.0f, 0.5f, "t timed out@8", 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        trace.clear();
        // At scale 0.5 a frame adds 0.125 s, so the limit of 1 s takes 8 frames; the task's 2 s
        // would take 16.
        Time::SetTimeScale(row.timeScale);
        int destroyed = 0;
        int resumed = 0;
        int base = Time::FrameCount();
        auto task = WithTimeout(SlowValue(row.taskSeconds, 5, &destroyed, &resumed), row.limit);
        FireAndForget(AwaitTimeout(std::move(task), base, &trace));
        // Twelve frames at scale 1 are 3 s, past the 2 s of the slow task, so a late resumption
        // would show in the count.
        Tick(12);
        EXPECT_EQ(trace, (std::vector<std::string> {row.expected}));
        EXPECT_EQ(destroyed, 1);
        EXPECT_EQ(resumed, row.resumedInner) << "a timed-out task never resumes";
        EXPECT_EQ(Tasks().WaitingCount(), 0u);
    }
}

TEST_F(CompletionTest, WithTimeoutUnderTimeScaleZeroNeverRunsOut)
{
    Time::SetTimeScale(0.0f);
    TaskCompletionSource<int> source;
    FireAndForget(AwaitTimeout(WithTimeout(source.Task(), 1.0f), 0, &trace));
    // Forty frames would be 10 s at scale 1, ten times the limit, but game time adds nothing at
    // scale 0. The result is set after frame 40 and arrives in frame 41.
    Tick(40);
    EXPECT_TRUE(trace.empty());
    source.SetResult(3);
    Tick();
    EXPECT_EQ(trace, (std::vector<std::string> {"t=3@41"}));
}

TEST_F(CompletionTest, TheTaskExceptionPassesThroughWithTimeout)
{
    // The task fails in frame 1, before the limit would run out in frame 4, and its own exception
    // arrives.
    FireAndForget(AwaitTimeout(WithTimeout(FailsAfter(0.25f), 1.0f), 0, &trace));
    Tick(2);
    EXPECT_EQ(trace, (std::vector<std::string> {"t failed: inner failed"}));
}

TEST_F(CompletionTest, WithCancellationDestroysTheTaskWhenTheTokenWins)
{
    CancellationTokenSource source;
    int destroyed = 0;
    int resumed = 0;
    FireAndForget(AwaitTimeout(WithCancellation(SlowValue(5.0f, 1, &destroyed, &resumed), source.Token()), 0, &trace));
    Tick(2);
    source.Cancel();
    Tick();
    EXPECT_EQ(trace, (std::vector<std::string> {"t canceled@3"}));
    EXPECT_EQ(destroyed, 1);
    // Thirty more frames are 7.5 s, longer than the 5 s wait, so a wait that survived would have
    // resumed by now.
    Tick(30);
    EXPECT_EQ(resumed, 0);

    CancellationTokenSource already;
    already.Cancel();
    trace.clear();
    // With the token already cancelled the await ends at once, without a tick, and as a
    // cancellation, not a timeout.
    FireAndForget(
        AwaitTimeout(WithTimeout(SlowValue(5.0f, 1, &destroyed, &resumed), 1.0f, already.Token()), 0, &trace));
    EXPECT_EQ(trace, (std::vector<std::string> {"t canceled@" + std::to_string(Time::FrameCount())}));
}

TEST_F(CompletionTest, ABadTimeLimitIsRefused)
{
    TaskCompletionSource<int> source;
    // WithTimeout returns a task even for a bad limit; the error appears when it is awaited, where
    // AwaitTimeout catches it without a tick.
    FireAndForget(AwaitTimeout(WithTimeout(source.Task(), -1.0f), 0, &trace));
    EXPECT_EQ(
        trace, (std::vector<std::string> {"t failed: WithTimeout: the time limit must be a number of seconds >= 0"}));
}

// --- operations of other engine kinds ---

// The shape an engine operation (a content load handle, say) offers: IsDone and a completion callback.
class FakeOperation {
public:
    bool IsDone() const { return state_->done; }
    // Returns nothing, so an awaiter that goes away cannot unsubscribe and its callback stays in
    // the list. It does not look at done either: callers must ask IsDone first, or a late callback
    // waits for another Complete.
    void OnCompleted(std::function<void()> callback) { state_->callbacks.push_back(std::move(callback)); }
    void Complete()
    {
        // Set first so that a callback sees the operation as finished. The list is then moved to a
        // local, so a callback that subscribes again does not change the vector being walked.
        state_->done = true;
        auto callbacks = std::move(state_->callbacks);
        for (auto& callback : callbacks)
            callback();
    }
    std::size_t Subscribers() const { return state_->callbacks.size(); }

private:
    struct State {
        bool done = false;
        std::vector<std::function<void()>> callbacks;
    };
    // Shared by all copies: a coroutine can hold its own copy and still learn of a Complete called
    // on the test's copy.
    std::shared_ptr<State> state_ = std::make_shared<State>();
};
static_assert(AwaitableOperation<FakeOperation>);
static_assert(!AwaitableOperation<Task<void>>);

// One whose subscription ends itself, by handing back a Connection.
class ConnectedOperation {
public:
    bool IsDone() const { return done_; }
    // Whoever holds the returned Connection can end the subscription, unlike with FakeOperation.
    Connection OnCompleted(std::function<void()> callback) { return completed_.Connect(std::move(callback)); }
    void Complete()
    {
        done_ = true;
        completed_.Invoke();
    }
    std::size_t Subscribers() const { return completed_.Count(); }

private:
    bool done_ = false;
    Event<> completed_;
};

Task<void> AwaitOperation(FakeOperation operation, int* destroyed, std::vector<std::string>* trace)
{
    Probe local(destroyed);
    co_await operation;
    trace->push_back("loaded" + Frame());
}

// Takes a pointer because this operation keeps its state in itself; it must outlive the wait.
Task<void> AwaitConnected(ConnectedOperation* operation, std::vector<std::string>* trace)
{
    co_await *operation;
    trace->push_back("connected" + Frame());
}

TEST_F(CompletionTest, AnOperationIsAwaitedDirectlyAndResumesInTheNextPass)
{
    FakeOperation operation;
    int destroyed = 0;
    FireAndForget(AwaitOperation(operation, &destroyed, &trace));
    Tick(2);
    EXPECT_TRUE(trace.empty());
    operation.Complete();
    EXPECT_TRUE(trace.empty());
    Tick();
    EXPECT_EQ(trace, (std::vector<std::string> {"loaded@3"}));

    FireAndForget(AwaitOperation(operation, &destroyed, &trace));
    EXPECT_EQ(trace.back(), "loaded@3") << "a done operation does not suspend";

    ConnectedOperation connected;
    FireAndForget(AwaitConnected(&connected, &trace));
    EXPECT_EQ(connected.Subscribers(), 1u);
    connected.Complete();
    Tick();
    EXPECT_EQ(trace.back(), "connected@4");
}

TEST_F(CompletionTest, AnOperationCompletingAfterItsAwaiterIsGoneWakesNothing)
{
    Ref<TestBehaviour> owner = MakeBehaviour();
    FakeOperation operation;
    int destroyed = 0;
    Routine routine = StartRoutine(*owner, AwaitOperation(operation, &destroyed, &trace));
    EXPECT_EQ(operation.Subscribers(), 1u);
    routine.Stop();
    EXPECT_EQ(destroyed, 1);
    // The callback of the destroyed awaiter is still in the list and does run here; it has to do
    // nothing, as there is no frame left to resume.
    operation.Complete();
    Tick(2);
    EXPECT_TRUE(trace.empty());

    ConnectedOperation connected;
    Routine second = StartRoutine(*owner, AwaitConnected(&connected, &trace));
    EXPECT_EQ(connected.Subscribers(), 1u);
    second.Stop();
    EXPECT_EQ(connected.Subscribers(), 0u) << "the returned registration is dropped with the awaiter";
}

Task<void> AwaitOperationWithToken(FakeOperation operation, CancellationToken token, std::vector<std::string>* trace)
{
    try {
        co_await WaitFor(operation, token);
        trace->push_back("loaded");
    } catch (const OperationCanceledError&) {
        trace->push_back("canceled" + Frame());
    }
}

TEST_F(CompletionTest, WaitingForAnOperationCanBeCancelled)
{
    FakeOperation operation;
    CancellationTokenSource source;
    FireAndForget(AwaitOperationWithToken(operation, source.Token(), &trace));
    Tick();
    source.Cancel();
    Tick();
    // The operation still holds the callback of the cancelled wait. Running it must not wake the
    // coroutine, which has already finished, or add loaded to the trace.
    operation.Complete();
    Tick();
    EXPECT_EQ(trace, (std::vector<std::string> {"canceled@2"}));
}

} // namespace
} // namespace engine::testing
