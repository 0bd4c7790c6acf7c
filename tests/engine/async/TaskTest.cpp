/*
 * Checks the coroutine Task type by itself: lazy start, results and exceptions passed through
 * co_await, repeated awaits, and what becomes of tasks that never finish. FireAndForget is the way
 * in from ordinary code: it starts a task at once and leaves the rest to the scheduler, so tasks
 * that never wait for a frame are complete when it returns. The last two tests use no fixture
 * because they need control over when an engine exists.
 */
#include <memory>
#include <stdexcept>
#include <string>

#include "AsyncTestSupport.h"
#include "engine/async/Awaiters.h"
#include "engine/async/FireAndForget.h"
#include "engine/async/OperationCanceledError.h"
#include "engine/async/Task.h"

namespace engine::testing {
namespace {

class TaskTest : public AsyncTest { };

Task<int> Answer(std::vector<std::string>* trace)
{
    trace->push_back("answer runs");
    co_return 42;
}

// The unreachable co_return is what makes this a coroutine. Without it the function would throw at
// the call, not when its task is awaited.
Task<int> Fails(std::string message)
{
    throw std::runtime_error(message);
    co_return 0;
}

// The result type can only be moved, so awaiting must hand it over without a copy.
Task<std::unique_ptr<int>> MakeBox(int value) { co_return std::make_unique<int>(value); }

Task<void> Outer(std::vector<std::string>* trace)
{
    trace->push_back("outer starts");
    int value = co_await Answer(trace);
    trace->push_back("got " + std::to_string(value));
    try {
        co_await Fails("inner failure");
        trace->push_back("not reached");
    } catch (const std::runtime_error& error) {
        trace->push_back(std::string("caught ") + error.what());
    }
    std::unique_ptr<int> box = co_await MakeBox(7);
    trace->push_back("box " + std::to_string(*box));
}

TEST_F(TaskTest, RunsOnlyWhenAwaitedAndPassesResultsAndExceptions)
{
    Task<void> task = Outer(&trace);
    EXPECT_TRUE(trace.empty()) << "a task is lazy";
    // Nothing in Outer waits for a frame, so the whole chain, including the caught exception, runs
    // inside this call and no Tick is needed.
    FireAndForget(std::move(task));
    EXPECT_EQ(
        trace, (std::vector<std::string> {"outer starts", "answer runs", "got 42", "caught inner failure", "box 7"}));
    EXPECT_EQ(Tasks().RunningTaskCount(), 0u);
}

Task<int> Identity(int value) { co_return value; }

Task<void> SumMany(int count, long long* sum)
{
    for (int i = 0; i < count; ++i)
        *sum += co_await Identity(i);
}

// Each await of a task that finishes at once resumes the awaiter by symmetric transfer; without it,
// every iteration would nest a call and this would run out of stack.
TEST_F(TaskTest, LongChainsOfImmediateTasksDoNotGrowTheStack)
{
    long long sum = 0;
    const int count = 1'000'000;
    FireAndForget(SumMany(count, &sum));
    // The sum of 0 to 999,999 is 499,999,500,000, too large for a 32-bit int, hence the cast
    // before the multiplication.
    EXPECT_EQ(sum, static_cast<long long>(count) * (count - 1) / 2);
}

// The parameter is taken by value and so lives in the coroutine frame, which exists before the
// body has run.
Task<void> HoldsProbe(Probe probe)
{
    (void)probe;
    co_return;
}

TEST_F(TaskTest, DestroyingAnUnstartedTaskDestroysItsParametersWithoutRunningIt)
{
    int destroyed = 0;
    {
        Task<void> task = HoldsProbe(Probe(&destroyed));
        EXPECT_TRUE(task.IsValid());
        EXPECT_FALSE(task.IsDone());
    }
    EXPECT_EQ(destroyed, 1);
}

Task<void> AwaitTwice(std::vector<std::string>* trace)
{
    // The task is a named object so that it can be awaited twice; the second await finds it done
    // and gives 5 again without running the body.
    Task<int> task = Identity(5);
    int first = co_await task;
    int second = co_await task;
    trace->push_back(std::to_string(first) + "," + std::to_string(second));
    Task<void> empty;
    try {
        co_await empty;
    } catch (const std::logic_error&) {
        trace->push_back("empty refused");
    }
}

TEST_F(TaskTest, ADoneTaskGivesItsResultAgainAndAnEmptyOneIsRefused)
{
    FireAndForget(AwaitTwice(&trace));
    EXPECT_EQ(trace, (std::vector<std::string> {"5,5", "empty refused"}));
}

// A type of its own lets the test look for the type name in the log as well as the message.
class LoadFailed : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

Task<void> FailsAfterAFrame()
{
    co_await NextFrame();
    throw LoadFailed("bundle missing");
}

Task<void> CanceledAfterAFrame()
{
    co_await NextFrame();
    throw OperationCanceledError();
}

TEST_F(TaskTest, AnUnobservedExceptionOfAFireAndForgetTaskIsLoggedAsAnException)
{
    FireAndForget(FailsAfterAFrame());
    // The task is still waiting for its frame here; the exception appears only in the Tick, when
    // no caller is left to catch it.
    EXPECT_TRUE(log.OfType(LogType::Exception).empty());
    Tick();
    auto exceptions = log.OfType(LogType::Exception);
    ASSERT_EQ(exceptions.size(), 1u);
    EXPECT_NE(exceptions[0].condition.find("LoadFailed"), std::string::npos) << exceptions[0].condition;
    EXPECT_NE(exceptions[0].condition.find("bundle missing"), std::string::npos) << exceptions[0].condition;
    EXPECT_EQ(Tasks().RunningTaskCount(), 0u);
}

// Differs from the test above only in the exception type: OperationCanceledError ends the task
// without a log entry.
TEST_F(TaskTest, ACanceledFireAndForgetTaskEndsQuietly)
{
    FireAndForget(CanceledAfterAFrame());
    Tick(2);
    EXPECT_TRUE(log.OfType(LogType::Exception).empty());
    EXPECT_EQ(Tasks().RunningTaskCount(), 0u);
}

Task<void> WaitsWithLocal(int* destroyed, int* resumed)
{
    Probe local(destroyed);
    co_await WaitForSeconds(1000);
    ++*resumed;
}

TEST(TaskEngineTest, TasksStillWaitingWhenTheEngineGoesAreDestroyedNotResumed)
{
    int destroyed = 0;
    int resumed = 0;
    // The directory and both counters are declared outside the block because they must outlive the
    // engine, whose destruction writes to the counters through the frames.
    TempDir dir;
    {
        Engine engine(TestEngineOptions(dir));
        Log::SetEcho(false);
        FireAndForget(WaitsWithLocal(&destroyed, &resumed));
        FireAndForget(WaitsWithLocal(&destroyed, &resumed));
        engine.Tick(kDt);
        EXPECT_EQ(engine.Service<Scheduler>().RunningTaskCount(), 2u);
        EXPECT_EQ(destroyed, 0);
    }
    EXPECT_EQ(destroyed, 2);
    EXPECT_EQ(resumed, 0);
}

TEST(TaskEngineTest, FireAndForgetNeedsAnEngine)
{
    int destroyed = 0;
    int resumed = 0;
    EXPECT_THROW(FireAndForget(WaitsWithLocal(&destroyed, &resumed)), std::logic_error);
    EXPECT_EQ(resumed, 0);
}

} // namespace
} // namespace engine::testing
