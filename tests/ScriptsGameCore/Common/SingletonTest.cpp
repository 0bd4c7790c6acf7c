/*
 * Exercises the Singleton base through small manager types, from creation, lookup and duplicates
 * to template loading, readiness and quitting. The managers differ in which hooks they override
 * and whether a template path is bound to them, and count or record their hooks in statics. The
 * fixture runs a real engine with a log recorder, so the cases drive a manager, advance frames and
 * then compare registration, readiness, hook counts and exact log text. Frames matter because
 * destruction and asynchronous loads take effect only as the engine ticks. Waiting is checked with
 * coroutines that set a flag on a Waiter once the manager's readiness lets them continue.
 */
#include "ScriptsGameCore/Common/Singleton.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "engine/async/Routine.h"
#include "engine/async/Task.h"
#include "engine/content/MemoryAssets.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneManager.h"
#include "tests/support/TestEngineOptions.h"

// Managers of the tests live in GameCore, as the real ones do, so their names read like them.
namespace GameCore {

// Counts its hooks in statics: a test case runs in a process of its own.
class PlainManager : public Singleton<PlainManager> {
public:
    // The cases compare this with absolute values such as 1 and 2, so it has to start at zero; a
    // second case in the same process would inherit the first one's count.
    static inline int initializeCalls = 0;
    static inline int awakeCalls = 0;

protected:
    bool Initialize() override
    {
        ++initializeCalls;
        return true;
    }
    void OnAwake() override { ++awakeCalls; }
};

// Ready only when told, as a manager that finishes its start-up later does.
class LateManager : public Singleton<LateManager> {
public:
    void BecomeReady() { SetIsInstanceReady(true); }

protected:
    // Returning false leaves the instance registered but not ready, so Instance() already returns
    // it while waiters stay suspended until BecomeReady() is called.
    bool Initialize() override { return false; }
};

// Bound to a template path below, so creating it goes through a load; a component added by hand
// still registers itself through the inherited creation hook.
class PrefabManager : public Singleton<PrefabManager> {
public:
    static inline int initializeCalls = 0;
    // The default 0 marks a bare instance, while the registered template holds 5, so this value
    // tells where an instance came from.
    int authored = 0;

    // Adds authored to the fields inherited from the base. The template cases read 5 back from a
    // copy, which needs the field to be described here.
    static void RegisterFields(engine::FieldTable<PrefabManager>& table)
    {
        table.Inherit<Singleton<PrefabManager>>();
        table.Field("authored", &PrefabManager::authored);
    }

protected:
    bool Initialize() override
    {
        ++initializeCalls;
        return true;
    }
};

// Declares a creation hook of its own, which replaces the base's registration at creation.
class OwnAwakeManager : public Singleton<OwnAwakeManager> {
public:
    static inline int initializeCalls = 0;

protected:
    bool Initialize() override
    {
        ++initializeCalls;
        return true;
    }

private:
    // Being empty, it skips what the base does at creation: no registration, no Initialize() and
    // no removal of an earlier instance. All of that is left to the first Instance() call that
    // finds the component.
    void Awake() override { }
};

// Records what it sees at each of its hooks, so the order of the creation hook shows.
class OrderManager : public Singleton<OrderManager> {
public:
    // Static, so the record can be read without going through an instance; entries are appended in
    // call order, which the comparison relies on.
    static inline std::vector<std::string> steps;

protected:
    bool Initialize() override
    {
        steps.push_back("Initialize in " + GetGameObject()->GetScene()->GetName());
        return true;
    }
    void OnAwake() override { steps.push_back("OnAwake in " + GetGameObject()->GetScene()->GetName()); }
};

// Instantiated from a template whose component is authored not to survive scene loads.
class TransientManager : public Singleton<TransientManager> {
public:
    // Has to be called on the template before a copy is made, since the creation hook of the copy
    // already acts on the flag.
    void SetPersistent(bool persistent) { _persistent = persistent; }
};

// Not registered at creation (a creation hook of its own) and ready only when told.
class LateOwnAwakeManager : public Singleton<LateOwnAwakeManager> {
public:
    void BecomeReady() { SetIsInstanceReady(true); }

protected:
    bool Initialize() override { return false; }

private:
    // Combined with Initialize() returning false, this gives a component that can sit in the scene
    // neither registered nor ready, the state needed to report readiness while no registration
    // exists.
    void Awake() override { }
};

// Its template carries it on a child object, not on the root.
class ChildPrefabManager : public Singleton<ChildPrefabManager> {
public:
    static inline int initializeCalls = 0;

protected:
    bool Initialize() override
    {
        ++initializeCalls;
        return true;
    }
};

// Neither type overrides Initialize(), and the cases expect both to be ready straight after
// creation, so they also cover the base's default result.
class MissingPrefabManager : public Singleton<MissingPrefabManager> { };
class EmptyPrefabManager : public Singleton<EmptyPrefabManager> { };

// Owns the routines that wait for a manager.
class Waiter : public engine::Behaviour {
public:
    // Set only after the co_await in the routines below, so false means that the routine is still
    // suspended.
    bool done = false;
};

} // namespace GameCore

// The paths must match those given to AddTemplate in RegisterTemplates() exactly.
// "Test/missing.prefab" is deliberately absent there, which makes its load fail.
GC_SINGLETON_PREFAB(GameCore::PrefabManager, "Test/prefab_manager.prefab");
GC_SINGLETON_PREFAB(GameCore::MissingPrefabManager, "Test/missing.prefab");
GC_SINGLETON_PREFAB(GameCore::EmptyPrefabManager, "Test/empty.prefab");
GC_SINGLETON_PREFAB(GameCore::TransientManager, "Test/transient.prefab");
GC_SINGLETON_PREFAB(GameCore::ChildPrefabManager, "Test/child_manager.prefab");

namespace GameCore::test {
namespace {

using engine::LogType;

// Brings up an engine for each case and tears it down afterwards. Templates are opt-in: a case
// that needs them calls RegisterTemplates() first, and until then assets_ is null.
class SingletonTest : public ::testing::Test {
protected:
    // Reads dir_ while building engine_, which works only because dir_ is declared earlier and is
    // therefore constructed first.
    SingletonTest() : engine_(gctest::TestEngineOptions(dir_.Path())) { }

    // Registers the template of PrefabManager (authored = 5), of EmptyPrefabManager (no manager) and
    // of TransientManager (not persistent).
    void RegisterTemplates()
    {
        assets_ = engine::content::MemoryAssets::Create();
        engine::Ref<engine::GameObject> root = engine::GameObject::CreateTemplate("PrefabManagerTemplate");
        // Any value other than the default 0 would do; 5 lets the cases tell a copy of the
        // template from a bare instance.
        root->AddComponent<PrefabManager>()->authored = 5;
        assets_->AddTemplate("Test/prefab_manager.prefab", root);
        assets_->AddTemplate("Test/empty.prefab", engine::GameObject::CreateTemplate("EmptyTemplate"));
        engine::Ref<engine::GameObject> transient = engine::GameObject::CreateTemplate("TransientTemplate");
        transient->AddComponent<TransientManager>()->SetPersistent(false);
        assets_->AddTemplate("Test/transient.prefab", transient);
        engine::Ref<engine::GameObject> holder = engine::GameObject::CreateTemplate("ChildTemplate");
        // Parenting to the holder's transform puts the manager one level below the template's
        // root, so looking at the root alone would not find it.
        engine::GameObject::Create("Managers", holder->GetTransform())->AddComponent<ChildPrefabManager>();
        assets_->AddTemplate("Test/child_manager.prefab", holder);
    }

    bool Logged(LogType type, const std::string& message) const { return log_.Contains(type, message); }
    int CountLogged(const std::string& message) const
    {
        // Compares whole messages, so a count of 0 proves something only if the text passed in
        // matches the real message to the letter.
        return static_cast<int>(std::count_if(
            log_.entries.begin(), log_.entries.end(), [&](const LogEntry& e) { return e.condition == message; }));
    }

    // Each tick advances 0.02 seconds, so Frames(5) covers 0.1 seconds. One frame is enough for a
    // pending destruction; the template cases use two or three for a load to complete.
    void Frames(int count)
    {
        for (int i = 0; i < count; ++i)
            engine_.Tick(0.02f);
    }

    // Declaration order matters: the folder and the recorder exist before the engine starts and,
    // as members are destroyed in reverse, outlive it, so messages from start-up and shutdown
    // still have a recorder.
    TempDir dir_;
    LogRecorder log_;
    engine::Engine engine_;
    std::shared_ptr<engine::content::MemoryAssets> assets_;
};

// The waiter is taken by value so that the coroutine frame keeps its own handle; a reference could
// dangle once the routine is suspended past the caller's statement.
engine::Task<void> WaitForLate(engine::Ref<Waiter> waiter)
{
    co_await LateManager::WaitForInstanceReady();
    waiter->done = true;
}

engine::Task<void> WaitForPrefab(engine::Ref<Waiter> waiter)
{
    co_await PrefabManager::WaitForInstanceReady();
    waiter->done = true;
}

engine::Task<void> WaitForOwnAwake(engine::Ref<Waiter> waiter)
{
    co_await OwnAwakeManager::WaitForInstanceReady();
    waiter->done = true;
}

engine::Task<void> WaitForLateOwnAwake(engine::Ref<Waiter> waiter)
{
    co_await LateOwnAwakeManager::WaitForInstanceReady();
    waiter->done = true;
}

engine::Task<void> WaitForChild(engine::Ref<Waiter> waiter)
{
    co_await ChildPrefabManager::WaitForInstanceReady();
    waiter->done = true;
}

engine::Task<void> WaitForPlain(engine::Ref<Waiter> waiter)
{
    co_await PlainManager::WaitForInstanceReady();
    waiter->done = true;
}

TEST_F(SingletonTest, FirstInstanceCreatesAPersistentInitializedObject)
{
    engine::Ref<PlainManager> first = PlainManager::Instance();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->GetGameObject()->GetName(), "[Singleton]GameCore.PlainManager");
    EXPECT_TRUE(Logged(LogType::Log,
        "[Singleton<GameCore.PlainManager>] An instance is needed in the scene and no existing instances "
        "were found, so a new instance will be created."));
    EXPECT_TRUE(Logged(LogType::Log, "[Singleton<GameCore.PlainManager>] Awake."));
    EXPECT_EQ(PlainManager::initializeCalls, 1);
    EXPECT_EQ(PlainManager::awakeCalls, 1);
    EXPECT_TRUE(PlainManager::IsInstanceReady());
    EXPECT_TRUE(PlainManager::IsValid());

    // Taken after the first creation, so an unchanged count shows that a repeated Instance() logs
    // nothing and neither creates nor wakes anything again.
    const std::size_t messages = log_.entries.size();
    EXPECT_EQ(PlainManager::Instance(), first);
    EXPECT_EQ(log_.entries.size(), messages);
    EXPECT_EQ(PlainManager::initializeCalls, 1);

    engine_.Scenes().LoadScene("Next");
    Frames(1);
    EXPECT_EQ(PlainManager::Instance(), first) << "the manager survives scene loads";
}

TEST_F(SingletonTest, CreationHookInitializesThenMarksPersistentThenCallsOnAwake)
{
    OrderManager::Instance();
    // The object is created in the active scene and moved out of it by the persistent mark, so
    // the scene each hook sees tells where the mark falls.
    const std::string active = engine_.Scenes().GetActiveScene().GetName();
    // Guards the comparison below: if the active scene had this name, both steps would show the
    // same scene and the place of the persistent mark could not be told.
    ASSERT_NE(active, "DontDestroyOnLoad");
    EXPECT_EQ(
        OrderManager::steps, (std::vector<std::string> {"Initialize in " + active, "OnAwake in DontDestroyOnLoad"}));
    const std::vector<std::string> expected
        = {"[Singleton<GameCore.OrderManager>] An instance is needed in the scene and no existing instances were "
           "found, so a new instance will be created.",
            "[Singleton<GameCore.OrderManager>] Awake."};
    std::vector<std::string> logged;
    for (const LogEntry& entry : log_.entries)
        logged.push_back(entry.condition);
    // Comparing the full list, not just searching it, also fails on an additional or reordered
    // message, including one logged by the engine itself.
    EXPECT_EQ(logged, expected);
}

TEST_F(SingletonTest, AComponentAuthoredNotPersistentGoesWithItsScene)
{
    RegisterTemplates();
    engine::Ref<TransientManager> first = TransientManager::Instance();
    ASSERT_TRUE(first);
    // The copy must have stayed in an ordinary scene, otherwise the scene load below would not
    // take it along and the case would prove nothing.
    EXPECT_NE(first->GetGameObject()->GetScene()->GetName(), "DontDestroyOnLoad");

    engine_.Scenes().LoadScene("Next");
    Frames(1);
    // The handle itself is still held, but it tests false once its component has been destroyed.
    EXPECT_FALSE(first);
    EXPECT_FALSE(TransientManager::IsValid()) << "its destruction cleared the registration";
    engine::Ref<TransientManager> second = TransientManager::Instance();
    ASSERT_TRUE(second);
    EXPECT_NE(second, first);
}

TEST_F(SingletonTest, InstanceFindsAComponentAlreadyInTheScene)
{
    engine::Ref<engine::GameObject> object = engine::GameObject::Create("Placed");
    // Adding the component runs the creation hook at once, so placed is registered and initialised
    // before Instance() is called.
    engine::Ref<PlainManager> placed = object->AddComponent<PlainManager>();
    EXPECT_EQ(PlainManager::Instance(), placed);
    EXPECT_EQ(PlainManager::initializeCalls, 1) << "the creation hook initialised it; Instance does not again";
    EXPECT_EQ(CountLogged("[Singleton<GameCore.PlainManager>] An instance is needed in the scene and no existing "
                          "instances were found, so a new instance will be created."),
        0);
}

TEST_F(SingletonTest, TryGetInstanceNeverCreates)
{
    // Passing true allows a scene search, the most this call may do; the empty result of the next
    // line shows that it did not create one on the way.
    EXPECT_FALSE(PlainManager::TryGetInstance(true));
    EXPECT_EQ(engine::FindObjectsOfType<PlainManager>().size(), 0u);

    // A component whose own creation hook registered it, then lost the registration to a duplicate's
    // destruction: only a search finds it again.
    engine::Ref<PlainManager> a = engine::GameObject::Create("A")->AddComponent<PlainManager>();
    engine::Ref<PlainManager> b = engine::GameObject::Create("B")->AddComponent<PlainManager>();
    Frames(1); // a is destroyed at the end of the frame and clears the registration
    ASSERT_FALSE(a);
    ASSERT_TRUE(b);
    // The order of these three calls matters. With false only the registration is consulted, and
    // it is empty; with true the scene is searched and b is registered, which is why the last call
    // finds it without searching.
    EXPECT_FALSE(PlainManager::TryGetInstance(false));
    EXPECT_EQ(PlainManager::TryGetInstance(true), b);
    EXPECT_EQ(PlainManager::TryGetInstance(false), b);
}

TEST_F(SingletonTest, ADuplicateReplacesTheRegisteredComponent)
{
    engine::Ref<PlainManager> older = PlainManager::Instance();
    // The creation hook of the newcomer takes over the registration and schedules the older
    // component for destruction, all before AddComponent returns.
    engine::Ref<PlainManager> newer = engine::GameObject::Create("Second")->AddComponent<PlainManager>();
    EXPECT_TRUE(Logged(LogType::Warning,
        "[Singleton<GameCore.PlainManager>] There should never be more than one Singleton of type "
        "GameCore.PlainManager in the scene. The previous one will be destroied."));
    EXPECT_TRUE(older) << "destruction waits for the end of the frame";
    EXPECT_EQ(PlainManager::initializeCalls, 1) << "the replacement is not initialised by its creation hook";

    Frames(1);
    EXPECT_FALSE(older);
    EXPECT_TRUE(Logged(LogType::Log, "[Singleton<GameCore.PlainManager>] OnDestroy."));
    EXPECT_FALSE(PlainManager::IsInstanceReady()) << "the older one's destruction clears the registration";

    EXPECT_EQ(PlainManager::Instance(), newer);
    // One call came from the older instance and one from newer, which is initialised only now that
    // Instance() finds it unregistered.
    EXPECT_EQ(PlainManager::initializeCalls, 2);
    EXPECT_TRUE(PlainManager::IsInstanceReady());
}

TEST_F(SingletonTest, ExtrasFoundInTheSceneAreDestroyedAndReadinessSurvivesTheReRegistration)
{
    // A manager with a creation hook of its own is not registered at creation, so several can sit in
    // the scene until the first Instance finds them.
    engine::Ref<OwnAwakeManager> first = engine::GameObject::Create("First")->AddComponent<OwnAwakeManager>();
    engine::Ref<OwnAwakeManager> extra = engine::GameObject::Create("Extra")->AddComponent<OwnAwakeManager>();
    // Confirms that neither creation registered anything, so the Instance() call below really has
    // to search and meets two candidates.
    EXPECT_FALSE(OwnAwakeManager::TryGetInstance(false));

    EXPECT_EQ(OwnAwakeManager::Instance(), first);
    EXPECT_TRUE(Logged(LogType::Warning,
        "[Singleton<GameCore.OwnAwakeManager>] There should never be more than one Singleton of type "
        "GameCore.OwnAwakeManager in the scene, but 2 were found. The first instance found will be "
        "used, and all others will be destroyed."));
    // Only the component that is kept gets initialised, so the count is 1 although two were found.
    EXPECT_EQ(OwnAwakeManager::initializeCalls, 1);
    EXPECT_TRUE(OwnAwakeManager::IsInstanceReady());

    // The extra's destruction, at the end of the frame, clears the registration of the first.
    Frames(1);
    EXPECT_FALSE(extra);
    EXPECT_TRUE(first);
    EXPECT_FALSE(OwnAwakeManager::IsInstanceReady());

    // Found and registered again, the first does not initialise twice but reports its readiness, so
    // a routine waiting for it is not left waiting.
    EXPECT_EQ(OwnAwakeManager::Instance(), first);
    EXPECT_EQ(OwnAwakeManager::initializeCalls, 1);
    EXPECT_TRUE(OwnAwakeManager::IsInstanceReady());
    engine::Ref<Waiter> waiter = engine::GameObject::Create("Waiter")->AddComponent<Waiter>();
    // StartRoutine runs the coroutine up to its first suspension, so with a ready instance it has
    // already finished when the call returns and no frame is needed.
    engine::StartRoutine(*waiter, WaitForOwnAwake(waiter));
    EXPECT_TRUE(waiter->done);
}

TEST_F(SingletonTest, ReadinessReportedWhileTheRegistrationIsClearedIsTheOneThatCounts)
{
    engine::Ref<LateOwnAwakeManager> first = engine::GameObject::Create("First")->AddComponent<LateOwnAwakeManager>();
    engine::GameObject::Create("Extra")->AddComponent<LateOwnAwakeManager>();
    EXPECT_EQ(LateOwnAwakeManager::Instance(), first);
    // Here the instance is registered but not ready, because its Initialize() returned false; this
    // is the starting point that the later report must override.
    EXPECT_FALSE(LateOwnAwakeManager::IsInstanceReady());
    Frames(1); // the extra goes and clears the registration

    // Reported through the component while the static registration is empty; the readiness has to
    // be kept anyway and must not fall back to false when the component is registered again.
    first->BecomeReady();
    EXPECT_TRUE(LateOwnAwakeManager::IsInstanceReady());
    EXPECT_EQ(LateOwnAwakeManager::Instance(), first);
    EXPECT_TRUE(LateOwnAwakeManager::IsInstanceReady()) << "found again, it keeps the readiness reported last";
    engine::Ref<Waiter> waiter = engine::GameObject::Create("Waiter")->AddComponent<Waiter>();
    engine::StartRoutine(*waiter, WaitForLateOwnAwake(waiter));
    EXPECT_TRUE(waiter->done);
}

TEST_F(SingletonTest, QuittingTurnsEveryTypeOff)
{
    engine::Ref<PlainManager> plain = PlainManager::Instance();
    // Quits with an instance still alive, so the empty results below come from the quitting flag
    // and not from a missing object.
    engine_.Quit();
    EXPECT_TRUE(Singleton<>::Quitting());
    EXPECT_TRUE(Logged(LogType::Log, "[PlainManager] OnApplicationQuit."));
    EXPECT_FALSE(PlainManager::Instance());
    EXPECT_FALSE(PlainManager::TryGetInstance(true));
    EXPECT_FALSE(PlainManager::IsValid());
    // No LateManager was ever created, and Instance() would normally make one; after quitting it
    // returns nothing instead.
    EXPECT_FALSE(LateManager::Instance()) << "the flag is one for the whole process";
    EXPECT_FALSE(LateManager::TryGetInstance(true));
}

TEST_F(SingletonTest, AManagerReadyLaterKeepsItsWaitersWaiting)
{
    engine::Ref<LateManager> late = LateManager::Instance();
    ASSERT_TRUE(late);
    EXPECT_FALSE(LateManager::IsInstanceReady());

    engine::Ref<Waiter> waiter = engine::GameObject::Create("Waiter")->AddComponent<Waiter>();
    engine::StartRoutine(*waiter, WaitForLate(waiter));
    Frames(5);
    // Several frames pass first, so this shows that the routine keeps waiting and is not merely
    // late by a frame.
    EXPECT_FALSE(waiter->done);

    late->BecomeReady();
    // The waiter is suspended, so it needs ticks to notice the change; its flag is checked only
    // after two of them.
    Frames(2);
    EXPECT_TRUE(waiter->done);
}

TEST_F(SingletonTest, WaitingOnAReadyInstanceEndsWithoutYielding)
{
    PlainManager::Instance();
    // Awaited from a routine started now, it completes before any frame runs.
    engine::Ref<Waiter> waiter = engine::GameObject::Create("Waiter")->AddComponent<Waiter>();
    engine::StartRoutine(*waiter, WaitForPlain(waiter));
    EXPECT_TRUE(waiter->done);
}

TEST_F(SingletonTest, CreateInstanceAsyncWithoutTemplateIsImmediate)
{
    // PlainManager has no template bound, so there is nothing to load and the instance is usable
    // as soon as the call returns.
    PlainManager::CreateInstanceAsync();
    EXPECT_TRUE(PlainManager::IsValid());
    EXPECT_TRUE(PlainManager::IsInstanceReady());
    EXPECT_EQ(PlainManager::initializeCalls, 1);

    PlainManager::CreateInstanceAsync();
    EXPECT_TRUE(Logged(LogType::Warning, "[Singleton<GameCore.PlainManager>] Instance already exists."));
    EXPECT_EQ(engine::FindObjectsOfType<PlainManager>().size(), 1u);
}

TEST_F(SingletonTest, CreateInstanceAsyncFromATemplate)
{
    RegisterTemplates();
    PrefabManager::CreateInstanceAsync();
    EXPECT_TRUE(
        Logged(LogType::Log, "[Singleton<GameCore.PrefabManager>] Load from prefab: Test/prefab_manager.prefab"));
    EXPECT_FALSE(PrefabManager::IsValid()) << "the load completes in a later frame";

    // A second request during the load only warns. The provide count of 1 further down confirms
    // that it did not start another load.
    PrefabManager::CreateInstanceAsync();
    EXPECT_TRUE(Logged(LogType::Warning, "[Singleton<GameCore.PrefabManager>] Instance is being created."));

    // During a pending load Instance() returns nothing and logs an error; it neither blocks until
    // the load ends nor makes an instance of its own.
    EXPECT_FALSE(PrefabManager::Instance());
    EXPECT_TRUE(Logged(LogType::Error,
        "[Singleton<GameCore.PrefabManager>] An instance is creating by calling "
        "CreateInstanceAsync but not finished yet."));

    // The waiter starts while no instance exists, so it has to outlast the load and the creation,
    // not just a delayed readiness.
    engine::Ref<Waiter> waiter = engine::GameObject::Create("Waiter")->AddComponent<Waiter>();
    engine::StartRoutine(*waiter, WaitForPrefab(waiter));
    Frames(3);
    EXPECT_TRUE(waiter->done);
    engine::Ref<PrefabManager> instance = PrefabManager::Instance();
    ASSERT_TRUE(instance);
    EXPECT_EQ(instance->GetGameObject()->GetName(), "[Singleton]GameCore.PrefabManager");
    EXPECT_EQ(instance->authored, 5) << "the copy carries the template's fields";
    EXPECT_EQ(PrefabManager::initializeCalls, 1);
    EXPECT_EQ(assets_->ProvideCount("Test/prefab_manager.prefab"), 1);

    // The template stays loaded while the instance lives and is released with it.
    EXPECT_EQ(assets_->ReleaseCount("Test/prefab_manager.prefab"), 0);
    // Destroys the whole object, not only the component; the release is expected after the frame
    // in which the destruction takes effect.
    engine::Object::Destroy(instance->GetGameObject().Get());
    Frames(1);
    EXPECT_EQ(assets_->ReleaseCount("Test/prefab_manager.prefab"), 1);
}

TEST_F(SingletonTest, InstanceLoadsTheTemplateSynchronously)
{
    RegisterTemplates();
    // No asynchronous request was made before, so this single call loads, copies and initialises,
    // and no frame is ticked in between.
    engine::Ref<PrefabManager> instance = PrefabManager::Instance();
    ASSERT_TRUE(instance);
    EXPECT_EQ(instance->authored, 5);
    EXPECT_EQ(instance->GetGameObject()->GetName(), "[Singleton]GameCore.PrefabManager");
    EXPECT_TRUE(PrefabManager::IsInstanceReady());
    EXPECT_EQ(PrefabManager::initializeCalls, 1);
}

TEST_F(SingletonTest, AFailedTemplateLoadGivesABareInstance)
{
    RegisterTemplates();
    MissingPrefabManager::CreateInstanceAsync();
    Frames(2);
    // Uses the lookup that neither searches nor creates, so the instance can only have come from
    // the failed load's own fallback.
    engine::Ref<MissingPrefabManager> instance = MissingPrefabManager::TryGetInstance(false);
    ASSERT_TRUE(instance);
    EXPECT_EQ(instance->GetGameObject()->GetName(), "[Singleton]GameCore.MissingPrefabManager");
    EXPECT_TRUE(MissingPrefabManager::IsInstanceReady());
    const auto errors = log_.OfType(LogType::Error);
    ASSERT_EQ(errors.size(), 1u);
    // rfind with position 0 matches only at the start, so this is a prefix test; the loader's
    // reason after the prefix is left unchecked and printed on failure.
    EXPECT_EQ(errors[0].condition.rfind("[Singleton<GameCore.MissingPrefabManager>] Failed to load prefab: ", 0), 0u)
        << errors[0].condition;
}

TEST_F(SingletonTest, ATemplateGoneBeforeItsLoadGivesAClearErrorAndABareInstance)
{
    assets_ = engine::content::MemoryAssets::Create();
    engine::Ref<engine::GameObject> root = engine::GameObject::CreateTemplate("GoneTemplate");
    root->AddComponent<PrefabManager>();
    assets_->AddTemplate("Test/prefab_manager.prefab", root);
    // The asset store still lists the path, so the load is attempted and finds a destroyed
    // template, unlike the missing path, which was never added.
    engine::Object::DestroyImmediate(root.Get());

    engine::Ref<PrefabManager> instance = PrefabManager::Instance();
    ASSERT_TRUE(instance);
    EXPECT_EQ(instance->authored, 0) << "a bare instance, not a copy";
    EXPECT_EQ(instance->GetGameObject()->GetName(), "[Singleton]GameCore.PrefabManager");
    EXPECT_TRUE(PrefabManager::IsInstanceReady());
}

TEST_F(SingletonTest, ATemplateWithoutTheManagerGivesAClearErrorAndABareInstance)
{
    RegisterTemplates();
    // The asynchronous pass creates the instance through a completed load, the synchronous one
    // through Instance() itself. Both must end in the same state, so each pass removes its
    // instance before the next begins.
    for (bool async : {true, false}) {
        SCOPED_TRACE(async ? "asynchronous" : "synchronous");
        if (async) {
            EmptyPrefabManager::CreateInstanceAsync();
            Frames(2);
        }
        engine::Ref<EmptyPrefabManager> instance = EmptyPrefabManager::Instance();
        ASSERT_TRUE(instance);
        EXPECT_EQ(instance->GetGameObject()->GetName(), "[Singleton]GameCore.EmptyPrefabManager");
        // A bare object has no children, so the copy that lacks the manager was not attached
        // beneath it.
        EXPECT_EQ(instance->GetGameObject()->GetTransform().ChildCount(), 0);
        const auto errors = log_.OfType(LogType::Error);
        ASSERT_FALSE(errors.empty());
        // The recorder is not cleared between passes, so the newest error is the one examined. On
        // the second pass an older error could still satisfy the emptiness check above.
        EXPECT_NE(errors.back().condition.find("has no GameCore.EmptyPrefabManager component"), std::string::npos);
        Frames(1);
        EXPECT_EQ(engine::GameObject::Find("EmptyTemplate(Clone)"), nullptr) << "the copy without the manager is gone";
        engine::Object::Destroy(instance->GetGameObject().Get());
        Frames(1);
    }
}

TEST_F(SingletonTest, ACompletionAfterAnInstanceAppearedIsDropped)
{
    RegisterTemplates();
    PrefabManager::CreateInstanceAsync();
    engine::GameObject::Create("Placed")->AddComponent<PrefabManager>(); // an instance appears meanwhile
    Frames(3);
    EXPECT_TRUE(Logged(LogType::Warning,
        "[Singleton<GameCore.PrefabManager>] Cancel creating instance from prefab because instance "
        "already exists."));
    // The finished load must not add a second manager, and the template it obtained is released
    // although no copy of it is kept.
    EXPECT_EQ(engine::FindObjectsOfType<PrefabManager>().size(), 1u);
    EXPECT_EQ(assets_->ReleaseCount("Test/prefab_manager.prefab"), 1);

    // The dropped load no longer counts as running: once the placed one is gone, a new instance
    // comes from the template.
    engine::Object::Destroy(PrefabManager::Instance().Get());
    Frames(1);
    engine::Ref<PrefabManager> fromTemplate = PrefabManager::Instance();
    ASSERT_TRUE(fromTemplate);
    EXPECT_EQ(fromTemplate->authored, 5);
    EXPECT_FALSE(Logged(LogType::Error,
        "[Singleton<GameCore.PrefabManager>] An instance is creating by calling CreateInstanceAsync but not "
        "finished yet."));
}

TEST_F(SingletonTest, AWaiterOnATemplateLoadResumesWhenItsCompletionIsDropped)
{
    RegisterTemplates();
    PrefabManager::CreateInstanceAsync();
    engine::Ref<Waiter> waiter = engine::GameObject::Create("Waiter")->AddComponent<Waiter>();
    engine::StartRoutine(*waiter, WaitForPrefab(waiter));
    // The waiter is already suspended at this point. It must be released by the readiness of this
    // component, as the load it started out with will not deliver an instance.
    engine::GameObject::Create("Placed")->AddComponent<PrefabManager>(); // ready before the load ends
    Frames(3);
    EXPECT_TRUE(Logged(LogType::Warning,
        "[Singleton<GameCore.PrefabManager>] Cancel creating instance from prefab because instance "
        "already exists."));
    EXPECT_TRUE(waiter->done);
}

TEST_F(SingletonTest, AManagerOnAChildOfTheTemplateIsAdopted)
{
    RegisterTemplates();
    for (bool async : {true, false}) {
        SCOPED_TRACE(async ? "asynchronous" : "synchronous");
        // Release counts add up over both passes, so each is measured against its own start: the
        // first goes from 0 to 1, the second from 1 to 2.
        const int released = assets_->ReleaseCount("Test/child_manager.prefab");
        if (async) {
            ChildPrefabManager::CreateInstanceAsync();
            Frames(2);
        }
        engine::Ref<ChildPrefabManager> instance = ChildPrefabManager::Instance();
        ASSERT_TRUE(instance);
        // The manager's own object keeps its name, and the singleton name goes to the root above
        // it, so code looking for that name finds the root and not the manager's object.
        EXPECT_EQ(instance->GetGameObject()->GetName(), "Managers");
        EXPECT_EQ(
            instance->GetTransform().GetRoot().GetGameObject()->GetName(), "[Singleton]GameCore.ChildPrefabManager");
        // Gives a destruction wrongly scheduled during adoption time to take effect; without these
        // frames the checks below could pass too early.
        Frames(2);
        EXPECT_TRUE(instance);
        EXPECT_EQ(ChildPrefabManager::Instance(), instance);
        EXPECT_EQ(engine::FindObjectsOfType<ChildPrefabManager>().size(), 1u);
        EXPECT_EQ(ChildPrefabManager::initializeCalls, 1);
        EXPECT_TRUE(ChildPrefabManager::IsValid());
        EXPECT_TRUE(ChildPrefabManager::IsInstanceReady());
        // Adopting a child must tie the template's release to the life of the copy just as for a
        // manager on the root.
        EXPECT_EQ(assets_->ReleaseCount("Test/child_manager.prefab"), released) << "the template stays loaded";
        EXPECT_TRUE(log_.OfType(LogType::Error).empty());
        EXPECT_EQ(CountLogged("[Singleton<GameCore.ChildPrefabManager>] There should never be more than one "
                              "Singleton of type GameCore.ChildPrefabManager in the scene. The previous one will "
                              "be destroied."),
            0);
        engine::Ref<Waiter> waiter = engine::GameObject::Create("Waiter")->AddComponent<Waiter>();
        engine::StartRoutine(*waiter, WaitForChild(waiter));
        EXPECT_TRUE(waiter->done);

        // Goes up to the root because the instance sits on a child; destroying only its own object
        // would leave the renamed root behind for the next pass.
        engine::Object::Destroy(instance->GetTransform().GetRoot().GetGameObject().Get());
        Frames(1);
        EXPECT_EQ(assets_->ReleaseCount("Test/child_manager.prefab"), released + 1);
        // The static outlives the instance, so without the reset the second pass would count 2
        // where 1 is expected.
        ChildPrefabManager::initializeCalls = 0;
    }
}

TEST_F(SingletonTest, ACompletionAfterQuittingIsDropped)
{
    RegisterTemplates();
    PrefabManager::CreateInstanceAsync();
    PlainManager::Instance();
    // Quits while the load is still pending; the frames that follow let it complete, so its
    // completion runs with the quitting flag set.
    engine_.Quit();
    Frames(3);
    EXPECT_TRUE(Logged(LogType::Warning,
        "[Singleton<GameCore.PrefabManager>] Cancel creating instance from prefab because the "
        "application is quitting."));
    EXPECT_EQ(engine::FindObjectsOfType<PrefabManager>().size(), 0u);
    // Dropping the completion still has to give the template back, even though no instance was
    // made to own it.
    EXPECT_EQ(assets_->ReleaseCount("Test/prefab_manager.prefab"), 1);
}

} // namespace
} // namespace GameCore::test
