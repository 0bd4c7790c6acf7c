/*
 * Drives an engine frame by frame and checks object lifetime, scene loads and hierarchy rules by
 * the order in which hooks run. Probes append "<tag>.<hook>" to one shared list, so a test reads a
 * whole sequence back as strings, while scripted behaviours run a lambda inside a hook to destroy,
 * create or load at awkward moments. A Ref is tested as a boolean to see whether the object behind
 * it still exists. The list is shared by the tests, so the fixture empties it first, and some
 * tests empty it again once setup has left its Awake and OnEnable entries.
 */
#include <algorithm>
#include <functional>
#include <utility>

#include "CoreTestSupport.h"
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"

using namespace engine;
using coretest::AddProbe;
using coretest::Probe;

namespace {

class SceneGraphTest : public coretest::EngineTest {
protected:
    SceneGraphTest() { Probe::Calls().clear(); }
    std::vector<std::string>& Calls() { return Probe::Calls(); }
};

// Runs a callback from its Update (or Awake), for re-entrancy cases.
class Scripted : public Behaviour {
public:
    // Has to be set before Awake runs. On an active object that means before the component is
    // handed to AddComponent; otherwise the object is kept inactive until the callback is in
    // place.
    std::function<void(Scripted&)> onAwake;
    std::function<void(Scripted&)> onUpdate;
    // Also runs during engine teardown, when the locals of the test body may be gone, so a
    // callback left in place until then must not capture them by reference.
    std::function<void(Scripted&)> onDestroy;

protected:
    void Awake() override
    {
        // Calling an empty std::function throws std::bad_function_call, so each hook checks its
        // callback first.
        if (onAwake)
            onAwake(*this);
    }
    void Update() override
    {
        if (onUpdate)
            onUpdate(*this);
    }
    void OnDestroy() override
    {
        if (onDestroy)
            onDestroy(*this);
    }
};

TEST_F(SceneGraphTest, DeferredDestroyKeepsObjectAliveUntilEndOfFrame)
{
    auto go = GameObject::Create("a");
    auto child = GameObject::Create("child", go->GetTransform());
    auto p = AddProbe(*child, "C");
    bool aliveDuringFrame = false;
    E().AddFrameHook(FramePhase::Update, [&] {
        // Asked for twice on purpose: the second request must not run the destroy hooks again, and
        // the expected list holds a single C.OnDestroy.
        Object::Destroy(go.Get());
        Object::Destroy(go.Get());
    });
    // LateUpdate comes after the request in the same frame, so this sees the object, its child and
    // the component while the destruction is pending. IsDestroyed() is still false then.
    E().AddFrameHook(FramePhase::LateUpdate, [&] { aliveDuringFrame = go && child && p && !go->IsDestroyed(); });
    E().Tick(0.1f);
    EXPECT_TRUE(aliveDuringFrame);
    EXPECT_FALSE(go);
    EXPECT_FALSE(child);
    EXPECT_FALSE(p);
    EXPECT_TRUE(go == nullptr);
    EXPECT_EQ(E().Scenes().GetActiveScene().RootCount(), 0u);
    // C.Start is there because this was the probe's first frame. No update entries appear, since
    // the probe was added without the flag that records frame hooks.
    EXPECT_EQ(Calls(), (std::vector<std::string> {"C.Awake", "C.OnEnable", "C.Start", "C.OnDisable", "C.OnDestroy"}));
    // Using a Ref whose object is gone throws instead of reaching freed memory.
    EXPECT_THROW(go->GetName(), NullReferenceError);
}

TEST_F(SceneGraphTest, DestroyBetweenFramesWaitsForTheNextFrameEnd)
{
    auto go = GameObject::Create("a");
    auto c = AddProbe(*go, "P");
    // No frame is running, yet the request is still queued: the component stays valid and can be
    // looked up until the end of the next Tick. Only the component goes then, not its object.
    Object::Destroy(c.Get());
    EXPECT_TRUE(c);
    EXPECT_EQ(go->GetComponent<Probe>(), c);
    E().Tick(0.1f);
    EXPECT_FALSE(c);
    EXPECT_TRUE(go);
    EXPECT_FALSE(go->GetComponent<Probe>());
}

TEST_F(SceneGraphTest, TransformCannotBeDestroyedAlone)
{
    coretest::LogRecorder log;
    auto go = GameObject::Create("a");
    // The request is refused with one logged error, and the object keeps its transform.
    Object::DestroyImmediate(&go->GetTransform());
    EXPECT_TRUE(go);
    EXPECT_EQ(log.Count(LogType::Error), 1);
}

TEST_F(SceneGraphTest, StartOfComponentsAddedDuringUpdateRunsNextFrame)
{
    auto a = GameObject::Create("a");
    Probe::NextTag() = "A";
    Probe::NextFrameHooks() = true;
    auto script = a->AddComponent<Scripted>();
    AddProbe(*a, "A", true);
    // Limits the spawn to the first frame; without it the second Tick would create another B and
    // add its Awake and OnEnable to the list.
    bool spawned = false;
    script->onUpdate = [&](Scripted&) {
        if (spawned)
            return;
        spawned = true;
        // Awake and OnEnable run inside this call, but Start has to wait, because the starts of
        // this frame are already done.
        AddProbe(*GameObject::Create("b"), "B", true);
    };
    Calls().clear();
    E().Tick(0.1f);
    Calls().push_back("--");
    E().Tick(0.1f);
    // Before the mark B only wakes: it gets neither Update nor LateUpdate in the frame that
    // created it. After the mark B.Start comes ahead of A.Update, as pending starts run before the
    // updates.
    EXPECT_EQ(Calls(),
        (std::vector<std::string> {"A.Start", "B.Awake", "B.OnEnable", "A.Update", "A.LateUpdate", "--", "B.Start",
            "A.Update", "B.Update", "A.LateUpdate", "B.LateUpdate"}));
}

TEST_F(SceneGraphTest, AddingComponentDuringAwakeWakesItInside)
{
    auto go = GameObject::Create("a");
    // Holds Awake back until SetActive(true), which leaves time to set onAwake and add the second
    // probe.
    go->SetActive(false);
    auto script = go->AddComponent<Scripted>();
    script->onAwake = [](Scripted& self) {
        Probe::Calls().push_back("S.Awake");
        // The object is already active here, so the new probe wakes within this call. It therefore
        // comes before "Later", although "Later" was added to the object first.
        AddProbe(*self.GetGameObject(), "Added");
    };
    AddProbe(*go, "Later");
    go->SetActive(true);
    EXPECT_EQ(Calls(),
        (std::vector<std::string> {"S.Awake", "Added.Awake", "Added.OnEnable", "Later.Awake", "Later.OnEnable"}));
}

TEST_F(SceneGraphTest, DestroyingDuringIteration)
{
    auto a = GameObject::Create("a");
    // This object is created first and so updates first; the other three are still waiting for
    // their turn when it destroys two of them.
    auto killer = a->AddComponent<Scripted>();
    auto deferred = GameObject::Create("deferred");
    AddProbe(*deferred, "D", true);
    auto immediate = GameObject::Create("immediate");
    AddProbe(*immediate, "I", true);
    auto self = GameObject::Create("self");
    auto selfScript = self->AddComponent<Scripted>();
    selfScript->onUpdate = [](Scripted& s) {
        // Destroys the object whose Update is on the stack, the hardest case for immediate
        // destruction.
        Object::DestroyImmediate(s.GetGameObject().Get());
        // Still callable: the destruction waits for this hook to return.
        Probe::Calls().push_back(s.GetGameObject() ? "self alive in own hook" : "self gone in own hook");
    };
    killer->onUpdate = [&](Scripted&) {
        Object::Destroy(deferred.Get());
        Object::DestroyImmediate(immediate.Get());
    };
    Calls().clear();
    E().Tick(0.1f);
    // The deferred one still updates this frame; the immediate one is gone before its turn.
    EXPECT_EQ(Calls(),
        (std::vector<std::string> {"D.Start", "I.Start", "I.OnDisable", "I.OnDestroy", "D.Update",
            "self alive in own hook", "D.LateUpdate", "D.OnDisable", "D.OnDestroy"}));
    EXPECT_FALSE(self);
    EXPECT_FALSE(deferred);
    // One more frame over what is left. The killer's callback runs again, now with refs to objects
    // that are gone, and must do no harm.
    E().Tick(0.1f);
}

TEST_F(SceneGraphTest, DestroyInsideOnDestroyAndCreateDuringTeardown)
{
    auto a = GameObject::Create("a");
    auto b = GameObject::Create("b");
    auto s = a->AddComponent<Scripted>();
    s->onDestroy = [&](Scripted& self) {
        // Destroys another root from inside a destroy hook, then asks for its own object again
        // while that is already being destroyed. The repeated request must not recurse.
        Object::DestroyImmediate(b.Get());
        Object::DestroyImmediate(self.GetGameObject().Get());
        GameObject::Create("made during destroy");
    };
    Object::DestroyImmediate(a.Get());
    EXPECT_FALSE(a);
    EXPECT_FALSE(b);
    // The one root is the object made in the hook. Had the hook run twice, there would be two.
    ASSERT_EQ(E().Scenes().GetActiveScene().RootCount(), 1u);
    // Engine teardown with a behaviour that creates objects in OnDestroy must still finish.
    auto c = GameObject::Create("c");
    // Captures nothing, because it runs when the fixture destroys the engine, after this
    // function's locals have gone.
    c->AddComponent<Scripted>()->onDestroy = [](Scripted&) { GameObject::Create("again"); };
}

TEST_F(SceneGraphTest, SceneLoadKeepsOnlyMarkedObjects)
{
    auto kept = GameObject::Create("kept");
    auto keptChild = GameObject::Create("keptChild", kept->GetTransform());
    auto dropped = GameObject::Create("dropped");
    AddProbe(*dropped, "X");
    // Moves the root with its children to the separate persistent scene, which is why keptChild
    // survives without being marked itself.
    Object::DontDestroyOnLoad(kept.Get());
    Scene* loaded = nullptr;
    // Outside a frame the load runs within this call, so the checks below need no Tick. The new
    // scene is already active during the build, which is how "built" becomes its only root.
    E().Scenes().LoadScene("Next", [&](Scene& s) {
        loaded = &s;
        GameObject::Create("built");
    });
    EXPECT_TRUE(kept);
    EXPECT_TRUE(keptChild);
    EXPECT_FALSE(dropped);
    EXPECT_EQ(kept->GetScene(), &E().Scenes().DontDestroyOnLoadScene());
    ASSERT_EQ(loaded, &E().Scenes().GetActiveScene());
    EXPECT_EQ(loaded->GetName(), "Next");
    ASSERT_EQ(loaded->RootCount(), 1u);
    EXPECT_EQ(loaded->GetRootGameObjects()[0]->GetName(), "built");
    // No X.Start: the object was dropped before a frame could run.
    EXPECT_EQ(Calls(), (std::vector<std::string> {"X.Awake", "X.OnEnable", "X.OnDisable", "X.OnDestroy"}));
}

TEST_F(SceneGraphTest, OnlyRootObjectsCanBeKeptAcrossLoads)
{
    coretest::LogRecorder log;
    auto root = GameObject::Create("root");
    auto child = GameObject::Create("child", root->GetTransform());
    // The mark does not climb to the root; it only logs a warning, so the load below drops both
    // objects.
    Object::DontDestroyOnLoad(child.Get());
    EXPECT_TRUE(log.Contains(LogType::Warning,
        "DontDestroyOnLoad only works for root GameObjects: 'child' has a parent, so nothing is kept."));
    E().Scenes().LoadScene("Next");
    EXPECT_FALSE(root) << "the child's tree is not kept";
    EXPECT_FALSE(child);
}

TEST_F(SceneGraphTest, ALoadAskedForDuringTheEndOfFrameDestructionHappensInThatFrame)
{
    auto old = GameObject::Create("old");
    // Frame hooks are recorded so that the updates of the old scene can be counted.
    AddProbe(*old, "Old", true);
    auto doomed = GameObject::Create("doomed");
    doomed->AddComponent<Scripted>()->onDestroy = [](Scripted&) {
        Engine::Current().Scenes().LoadScene("Next", [](Scene&) {
            // Destroyed by the new scene's build: also carried out in this frame.
            Object::Destroy(GameObject::Create("short-lived").Get());
        });
    };
    E().Tick(0.1f);
    // Queued between frames and carried out at the end of the next Tick, where onDestroy asks for
    // the load. The build in turn queues another destruction, so the end of the frame has to look
    // at its queue again after loading.
    Object::Destroy(doomed.Get());
    E().Tick(0.1f);
    EXPECT_EQ(E().Scenes().GetActiveScene().GetName(), "Next");
    EXPECT_FALSE(old);
    EXPECT_EQ(GameObject::Find("short-lived"), nullptr);
    E().Tick(0.1f);
    // Two updates come from the first two Ticks. The load finishes within the second, so the third
    // adds none.
    EXPECT_EQ(std::count(Calls().begin(), Calls().end(), "Old.Update"), 2) << "the old scene does not update again";
}

TEST_F(SceneGraphTest, AQuitAskedForDuringAFrameTakesEffectAfterIt)
{
    auto go = GameObject::Create("q");
    // Quit only sets a request: LateUpdate still runs in this frame, and OnApplicationQuit follows
    // it.
    go->AddComponent<Scripted>()->onUpdate = [](Scripted&) { Application::Quit(); };
    AddProbe(*go, "Q", true);
    Calls().clear();
    E().Tick(0.1f);
    EXPECT_EQ(Calls(), (std::vector<std::string> {"Q.Start", "Q.Update", "Q.LateUpdate", "Q.OnApplicationQuit"}));
    EXPECT_TRUE(E().IsQuitting());
    // A further Tick must not raise the quit hook a second time.
    E().Tick(0.1f);
    EXPECT_EQ(std::count(Calls().begin(), Calls().end(), "Q.OnApplicationQuit"), 1);
}

TEST_F(SceneGraphTest, SceneLoadDuringFrameHappensAtItsEnd)
{
    auto old = GameObject::Create("old");
    bool aliveAfterRequest = false;
    E().AddFrameHook(FramePhase::Update, [&] {
        // The hook belongs to the engine and not to the scene, so it outlives the load; the name
        // check keeps it from asking again.
        if (E().Scenes().GetActiveScene().GetName() != "Main")
            return;
        E().Scenes().LoadScene("Next");
        // Taken right after the request, to show that LoadScene inside a frame only queues the
        // load.
        aliveAfterRequest = static_cast<bool>(old);
    });
    E().Tick(0.1f);
    EXPECT_TRUE(aliveAfterRequest);
    EXPECT_FALSE(old);
    EXPECT_EQ(E().Scenes().GetActiveScene().GetName(), "Next");
}

TEST_F(SceneGraphTest, FailingSceneBuildIsLoggedAndTheFrameEnds)
{
    // A scene built from a damaged document throws from its build; the frame must still finish.
    coretest::LogRecorder log;
    auto doomed = GameObject::Create("doomed");
    int loadedEvents = 0;
    E().Scenes().SceneLoaded().Add([&](Scene&) { ++loadedEvents; });
    bool asked = false;
    E().AddFrameHook(FramePhase::Update, [&] {
        // exchange returns the old value: false on the first call, which goes on, and true on
        // later ones, which return.
        if (std::exchange(asked, true))
            return;
        Object::Destroy(doomed.Get());
        // Creates an object before throwing, so the build fails halfway and not at its start.
        E().Scenes().LoadScene("Broken", [](Scene&) {
            GameObject::Create("partial");
            throw SerializationError("damaged scene document");
        });
    });
    EXPECT_NO_THROW(E().Tick(0.1f));
    EXPECT_FALSE(doomed);
    // The exception is caught and logged once. The scene still becomes active and SceneLoaded is
    // still raised, and the engine leaves its in-frame state as usual.
    EXPECT_EQ(log.Count(LogType::Exception), 1);
    EXPECT_EQ(E().Scenes().GetActiveScene().GetName(), "Broken");
    EXPECT_EQ(loadedEvents, 1);
    EXPECT_FALSE(E().InFrame());
}

TEST_F(SceneGraphTest, SceneLoadFromAHookBetweenFramesWaitsForTheHookToReturn)
{
    // Between frames a load runs at once, but not while a hook of an object it would free is still
    // on the stack.
    auto boot = GameObject::Create("boot");
    bool aliveAfterRequest = false;
    // Built by hand so that onAwake is set before AddComponent, which wakes the component at once
    // on an active object.
    auto s = std::make_unique<Scripted>();
    s->onAwake = [&](Scripted& self) {
        E().Scenes().LoadScene("Next");
        aliveAfterRequest = static_cast<bool>(Ref<Scripted>(&self)) && self.GetGameObject();
        // Writes to the component after the request; if the load had already run, this would touch
        // freed memory.
        self.SetName("touched after the load request");
    };
    // The load runs once Awake has returned, so by the end of this call boot is gone and nothing
    // is pending.
    boot->AddComponent(std::move(s));
    EXPECT_TRUE(aliveAfterRequest);
    EXPECT_FALSE(boot);
    EXPECT_FALSE(E().Scenes().IsLoadPending());
    EXPECT_EQ(E().Scenes().GetActiveScene().GetName(), "Next");

    // One asked for while a load destroys the old objects follows it; one asked for during the
    // engine's teardown is dropped.
    auto second = GameObject::Create("second");
    second->AddComponent<Scripted>()->onDestroy = [this](Scripted&) { E().Scenes().LoadScene("Third"); };
    // Loading "Second" destroys the object whose hook asks for "Third", so this one call ends two
    // scenes further on.
    E().Scenes().LoadScene("Second");
    EXPECT_EQ(E().Scenes().GetActiveScene().GetName(), "Third");
    auto last = GameObject::Create("last");
    last->AddComponent<Scripted>()->onDestroy = [](Scripted&) { Engine::Current().Scenes().LoadScene("Never"); };
    engine_.reset();
}

TEST_F(SceneGraphTest, FindObjectsOfTypeSkipsInactiveAndTemplates)
{
    auto active = GameObject::Create("active");
    auto p1 = AddProbe(*active, "1");
    auto disabled = AddProbe(*active, "2");
    // Switching off a component does not hide it from the search; only an inactive object does.
    disabled->SetEnabled(false);
    auto inactiveParent = GameObject::Create("inactive");
    inactiveParent->SetActive(false);
    AddProbe(*GameObject::Create("under inactive", inactiveParent->GetTransform()), "3");
    AddProbe(*GameObject::CreateTemplate("template"), "4");
    auto persistent = GameObject::Create("persistent");
    auto p5 = AddProbe(*persistent, "5");
    Object::DontDestroyOnLoad(persistent.Get());

    auto found = FindObjectsOfType<Probe>();
    std::vector<std::string> tags;
    for (auto& f : found)
        tags.push_back(f->tag);
    // Persistent objects come first, then those of the active scene in creation order. "3" has an
    // inactive parent and "4" belongs to a template, so both are left out.
    EXPECT_EQ(tags, (std::vector<std::string> {"5", "1", "2"}));
    EXPECT_EQ(FindObjectOfType<Probe>(), p5);
    EXPECT_EQ(GameObject::Find("active"), active);
    EXPECT_FALSE(GameObject::Find("under inactive"));
}

TEST_F(SceneGraphTest, ComponentLookupsAndHierarchy)
{
    auto root = GameObject::Create("root");
    auto mid = GameObject::Create("mid", root->GetTransform());
    auto leaf = GameObject::Create("leaf", mid->GetTransform());
    auto deep = AddProbe(*leaf, "deep");
    // Makes leaf inactive through its parent, though leaf itself was never switched off.
    mid->SetActive(false);
    EXPECT_FALSE(root->GetComponentInChildren<Probe>());
    EXPECT_EQ(root->GetComponentInChildren<Probe>(true), deep);
    EXPECT_EQ(root->GetComponentsInChildren<Probe>(true).size(), 1u);
    // The path is relative to root, and the inactive mid does not block it.
    EXPECT_EQ(root->GetTransform().Find("mid/leaf"), &leaf->GetTransform());
    EXPECT_EQ(root->GetTransform().Find("mid/none"), nullptr);
    // The search upwards begins with the object itself, so it finds leaf's own transform first.
    EXPECT_EQ(deep->GetComponentInParent<Transform>().Get(), &leaf->GetTransform());

    coretest::LogRecorder log;
    // Would make root a child of its own descendant. The cycle is refused with an error and the
    // old parent, none, stays.
    root->GetTransform().SetParent(&leaf->GetTransform());
    EXPECT_EQ(log.Count(LogType::Error), 1);
    EXPECT_EQ(root->GetTransform().GetParent(), nullptr);
}

TEST_F(SceneGraphTest, WorldPositionStaysWhenReparenting)
{
    auto parent = GameObject::Create("parent");
    parent->GetTransform().SetLocalPosition({10, 0, 0});
    parent->GetTransform().SetLocalRotation(Quaternion::Euler(0, 90, 0));
    parent->GetTransform().SetLocalScale({2, 2, 2});
    auto child = GameObject::Create("child");
    child->GetTransform().SetPosition({1, 2, 3});
    // Keeps the world pose by default, so the local values are worked out anew: the offset (-9, 2,
    // 3) is turned back by the parent's rotation and halved, and the local scale becomes 0.5.
    child->GetTransform().SetParent(&parent->GetTransform());
    EXPECT_EQ(child->GetTransform().Position(), (Vector3 {1, 2, 3}));
    EXPECT_EQ(child->GetTransform().LossyScale(), (Vector3 {1, 1, 1}));
    // With false the local values are kept and the world pose changes instead; without a parent
    // the two are equal.
    child->GetTransform().SetParent(nullptr, false);
    EXPECT_EQ(child->GetTransform().Position(), child->GetTransform().LocalPosition());
    // Clears the flag so that only the position change below can set it.
    parent->GetTransform().SetHasChanged(false);
    parent->GetTransform().SetLocalPosition({0, 0, 0});
    EXPECT_TRUE(parent->GetTransform().HasChanged());
}

TEST_F(SceneGraphTest, TeardownRunsDestroyHooksAndStaysClean)
{
    auto go = GameObject::Create("a");
    AddProbe(*go, "A");
    auto t = GameObject::CreateTemplate("t");
    AddProbe(*t, "T");
    bool destroyedCallback = false;
    // The connection must be kept: letting it go would disconnect the callback before the
    // teardown.
    auto connection = go->GetComponent<Probe>()->OnDestroyed([&] { destroyedCallback = true; });
    engine_.reset();
    EXPECT_TRUE(destroyedCallback);
    // No entry for T: the hooks of components on a template run neither on creation nor on
    // teardown.
    EXPECT_EQ(Calls(), (std::vector<std::string> {"A.Awake", "A.OnEnable", "A.OnDisable", "A.OnDestroy"}));
    EXPECT_FALSE(go);
    EXPECT_FALSE(t);
}

TEST_F(SceneGraphTest, DisabledAndDestroyedCallbacks)
{
    auto go = GameObject::Create("a");
    auto p = AddProbe(*go, "P");
    int disabled = 0;
    int destroyed = 0;
    auto c1 = p->OnDisabled([&] { ++disabled; });
    auto c2 = p->OnDestroyed([&] { ++destroyed; });
    {
        // Goes out of scope at once, which disconnects it. Were it still connected, destroyed
        // would end at 101 instead of 1.
        auto dropped = p->OnDestroyed([&] { destroyed += 100; });
    }
    go->SetActive(false);
    EXPECT_EQ(disabled, 1);
    // Enables the component again, so that destroying the object disables it a second time and the
    // count reaches 2.
    go->SetActive(true);
    Object::DestroyImmediate(go.Get());
    EXPECT_EQ(disabled, 2);
    EXPECT_EQ(destroyed, 1);
}

} // namespace
