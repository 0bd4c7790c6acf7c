/*
 * Checks how delegates compare, how events add, remove and call them, and how Value converts. The
 * callbacks append a letter plus their argument to a list of strings, so comparing the list checks
 * order as well as number of calls. Free functions reach that list through a global pointer set by
 * the fixture, so they need a live DelegateEventTest; Listener keeps a list of its own.
 * ListeningBehaviour is a real component, used where a bound object gets destroyed.
 */
#include "CoreTestSupport.h"
#include "engine/core/Delegate.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/Value.h"

using namespace engine;

namespace {

std::vector<std::string>* gCalls = nullptr;
void FreeA(int v) { gCalls->push_back("A" + std::to_string(v)); }
void FreeB(int v) { gCalls->push_back("B" + std::to_string(v)); }

class Listener {
public:
    void On(int v) { calls.push_back("L" + std::to_string(v)); }
    void Other(int v) { calls.push_back("O" + std::to_string(v)); }
    std::vector<std::string> calls;
};

class ListeningBehaviour : public Behaviour {
public:
    void On(int) { ++count; }
    int Answer() { return 42; }
    int count = 0;
};

class DelegateEventTest : public coretest::EngineTest {
protected:
    // Each test has a fixture of its own, so the free functions are aimed at a new, empty list
    // before the test body runs.
    DelegateEventTest() { gCalls = &calls; }
    std::vector<std::string> calls;
};

TEST_F(DelegateEventTest, EqualityByIdentity)
{
    Listener a;
    Listener b;
    using D = Delegate<void(int)>;
    EXPECT_EQ(D(&FreeA), D(&FreeA));
    EXPECT_NE(D(&FreeA), D(&FreeB));
    EXPECT_EQ(D::Bind(&a, &Listener::On), D::Bind(&a, &Listener::On));
    EXPECT_NE(D::Bind(&a, &Listener::On), D::Bind(&b, &Listener::On));
    EXPECT_NE(D::Bind(&a, &Listener::On), D::Bind(&a, &Listener::Other));
    D lambda([](int) {});
    // A lambda has no comparable address, so its identity travels with the delegate: a copy stays
    // equal, while a second lambda with the same text differs.
    D copy = lambda;
    EXPECT_EQ(lambda, copy);
    EXPECT_NE(lambda, D([](int) {}));
    // The object and the key 7 stand in for the callable here, which lets two separate lambdas
    // compare equal.
    EXPECT_EQ(D::WithIdentity(&a, 7, [](int) {}), D::WithIdentity(&a, 7, [](int) {}));
    EXPECT_FALSE(D());
    EXPECT_THROW(D()(1), NullReferenceError);
}

TEST_F(DelegateEventTest, RemoveTakesOutTheLastEqualRegistration)
{
    Listener l;
    Event<int> ev;
    ev += Delegate<void(int)>(&FreeA);
    ev += Delegate<void(int)>::Bind(&l, &Listener::On);
    ev += Delegate<void(int)>(&FreeB);
    ev += Delegate<void(int)>(&FreeA);
    // Of A, L, B, A the last A goes. Taking the first instead would log B1 before A1.
    ev -= Delegate<void(int)>(&FreeA);
    ev.Invoke(1);
    EXPECT_EQ(calls, (std::vector<std::string> {"A1", "B1"}));
    EXPECT_EQ(l.calls, (std::vector<std::string> {"L1"}));
    ev.Remove(Delegate<void(int)>::Bind(&l, &Listener::On));
    // The second removal finds nothing and changes nothing, so the count stays at 2.
    ev.Remove(Delegate<void(int)>::Bind(&l, &Listener::On));
    EXPECT_EQ(ev.Count(), 2u);
}

TEST_F(DelegateEventTest, InvokeCallsASnapshot)
{
    Event<int> ev;
    Delegate<void(int)> second(&FreeB);
    Delegate<void(int)> first([&](int v) {
        calls.push_back("first" + std::to_string(v));
        // The change takes effect from the next Invoke: B1 still arrives in this round, and A
        // first appears as A2.
        ev.Remove(second);
        ev.Add(Delegate<void(int)>(&FreeA));
    });
    ev.Add(first);
    ev.Add(second);
    ev.Invoke(1);
    EXPECT_EQ(calls, (std::vector<std::string> {"first1", "B1"}));
    calls.clear();
    ev.Invoke(2);
    EXPECT_EQ(calls, (std::vector<std::string> {"first2", "A2"}));
}

TEST_F(DelegateEventTest, ConnectionEndsItsRegistrationOnly)
{
    Event<int> ev;
    ev.Add(Delegate<void(int)>(&FreeA));
    {
        auto connection = ev.Connect(Delegate<void(int)>(&FreeA));
        EXPECT_EQ(ev.Count(), 2u);
    }
    EXPECT_EQ(ev.Count(), 1u);
    Connection outlived;
    {
        Event<int> shortLived;
        outlived = shortLived.Connect(Delegate<void(int)>(&FreeB));
    }
    // The event is already gone here, so disconnecting must cope without it.
    outlived.Disconnect();
}

TEST_F(DelegateEventTest, DelegateBoundToDestroyedObjectIsANoOp)
{
    auto go = GameObject::Create("a");
    auto listener = go->AddComponent<ListeningBehaviour>();
    auto on = Delegate<void(int)>::Bind(listener.Get(), &ListeningBehaviour::On);
    auto answer = Delegate<int()>::Bind(listener.Get(), &ListeningBehaviour::Answer);
    Event<int> ev;
    ev.Add(on);
    ev.Invoke(1);
    EXPECT_EQ(listener->count, 1);
    EXPECT_EQ(answer(), 42);
    // The registration outlives its target: calls do nothing, a call with a result gives 0, and
    // the delegate still compares equal, so Remove finds it.
    Object::DestroyImmediate(go.Get());
    ev.Invoke(2);
    EXPECT_EQ(answer(), 0);
    ev.Remove(on);
    EXPECT_EQ(ev.Count(), 0u);
}

TEST_F(DelegateEventTest, ValueKindsAndText)
{
    struct Record {
        int x;
    };
    EXPECT_TRUE(Value().IsNull());
    EXPECT_EQ(Value(true).ToString(), "True");
    EXPECT_EQ(Value(0.1f).ToString(), "0.1");
    EXPECT_EQ(Value(std::int64_t {1} << 40).AsInt64(), std::int64_t {1} << 40);
    EXPECT_EQ(Value("text").AsString(), "text");
    EXPECT_THROW(Value(3).AsString(), InvalidCastError);
    // Numbers aren't widened on reading: a stored int is not an int64, just as 2 and 2.0 differ
    // below.
    EXPECT_THROW(Value(3).AsInt64(), InvalidCastError);
    Value any = Value::FromAny(Record {5});
    EXPECT_TRUE(any.Is<Record>());
    EXPECT_EQ(any.Get<Record>().x, 5);
    EXPECT_EQ(Value(2), Value(2));
    EXPECT_FALSE(Value(2) == Value(2.0));
}

} // namespace
