/*
 * Runs short scripts against a new engine and compares the exact list of hooks they cause. Probe
 * components write entries such as "P.Awake" to one static list, which scripts also write markers
 * to, so hooks and script steps share a single order. HookSequences holds the scripts as a table
 * and, for each one, restarts the engine, clears the list, runs the script and compares. A
 * missing, extra or swapped hook therefore fails the case by name.
 */
#include <functional>

#include "CoreTestSupport.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"

using namespace engine;
using coretest::AddProbe;
using coretest::Probe;

namespace {

class LifecycleTest : public coretest::EngineTest {
protected:
    // The list is static and outlives a fixture, so it is emptied before each test.
    LifecycleTest() { Probe::Calls().clear(); }
    std::vector<std::string>& Calls() { return Probe::Calls(); }
};

// One row of the table: the script gets the running engine, and expected is the whole list it must
// leave behind, markers included.
struct SequenceCase {
    const char* name;
    std::function<void(Engine&)> run;
    std::vector<std::string> expected;
};

TEST_F(LifecycleTest, HookSequences)
{
    const std::vector<SequenceCase> cases = {
        {"add to an active object", [](Engine&) { AddProbe(*GameObject::Create("a"), "P"); },
            {"P.Awake", "P.OnEnable"}},
        {"add to an inactive object, then activate",
            [](Engine&) {
                auto go = GameObject::Create("a");
                go->SetActive(false);
                AddProbe(*go, "P");
                // The marker splits the list: nothing stands before it, which proves that adding
                // to an inactive object calls no hook until activation.
                Probe::Calls().push_back("--");
                go->SetActive(true);
            },
            {"--", "P.Awake", "P.OnEnable"}},
        {"deactivate and reactivate",
            [](Engine&) {
                auto go = GameObject::Create("a");
                AddProbe(*go, "P");
                go->SetActive(false);
                go->SetActive(true);
                // Activating an active object is no change, so there is just one OnEnable after
                // the OnDisable.
                go->SetActive(true);
            },
            {"P.Awake", "P.OnEnable", "P.OnDisable", "P.OnEnable"}},
        {"a disabled component is awakened but not enabled",
            [](Engine&) {
                auto go = GameObject::Create("a");
                go->SetActive(false);
                auto p = AddProbe(*go, "P");
                // Disabled before it ever woke: activating the object still runs Awake, but
                // OnEnable waits for SetEnabled(true) after the marker.
                p->SetEnabled(false);
                go->SetActive(true);
                Probe::Calls().push_back("--");
                p->SetEnabled(true);
                p->SetEnabled(false);
            },
            {"P.Awake", "--", "P.OnEnable", "P.OnDisable"}},
        {"disable and enable while inactive calls nothing",
            [](Engine&) {
                auto go = GameObject::Create("a");
                auto p = AddProbe(*go, "P");
                go->SetActive(false);
                // OnDisable already ran when the object was deactivated. Switching the component
                // off and on leaves it ineffective throughout, so no hook follows.
                p->SetEnabled(false);
                p->SetEnabled(true);
            },
            {"P.Awake", "P.OnEnable", "P.OnDisable"}},
        {"destroy immediately",
            [](Engine&) {
                auto go = GameObject::Create("a");
                AddProbe(*go, "P");
                Object::DestroyImmediate(go.Get());
            },
            {"P.Awake", "P.OnEnable", "P.OnDisable", "P.OnDestroy"}},
        {"a component that never woke gets no OnDestroy",
            [](Engine&) {
                auto go = GameObject::Create("a");
                // Awake never ran on this probe, and OnDestroy is owed just to components that
                // woke, so the list stays empty.
                go->SetActive(false);
                AddProbe(*go, "P");
                Object::DestroyImmediate(go.Get());
            },
            {}},
        {"destroying a disabled component skips OnDisable",
            [](Engine&) {
                auto go = GameObject::Create("a");
                auto p = AddProbe(*go, "P");
                // The single OnDisable comes from this line; the destruction then adds OnDestroy
                // alone.
                p->SetEnabled(false);
                Object::DestroyImmediate(p.Get());
            },
            {"P.Awake", "P.OnEnable", "P.OnDisable", "P.OnDestroy"}},
        {"destroying a component keeps its object",
            [](Engine&) {
                auto go = GameObject::Create("a");
                auto p = AddProbe(*go, "P");
                auto q = AddProbe(*go, "Q");
                Object::DestroyImmediate(p.Get());
                // Shows that the object and Q survived: Q gets its OnDisable, and P, already
                // destroyed, gets nothing more.
                go->SetActive(false);
            },
            {"P.Awake", "P.OnEnable", "Q.Awake", "Q.OnEnable", "P.OnDisable", "P.OnDestroy", "Q.OnDisable"}},
        {"deactivating a parent reaches the children in tree order",
            [](Engine&) {
                auto parent = GameObject::Create("parent");
                auto child = GameObject::Create("child", parent->GetTransform());
                AddProbe(*parent, "A");
                AddProbe(*child, "B");
                parent->SetActive(false);
                // A child keeps its own active flag when the parent goes inactive. That flag is
                // why it comes back by itself when the parent is activated again.
                Probe::Calls().push_back(
                    child->ActiveSelf() && !child->ActiveInHierarchy() ? "child inactive in hierarchy" : "wrong");
                parent->SetActive(true);
            },
            {"A.Awake", "A.OnEnable", "B.Awake", "B.OnEnable", "A.OnDisable", "B.OnDisable",
                "child inactive in hierarchy", "A.OnEnable", "B.OnEnable"}},
        {"a child activated under an inactive parent waits for the parent",
            [](Engine&) {
                auto parent = GameObject::Create("parent");
                parent->SetActive(false);
                auto child = GameObject::Create("child", parent->GetTransform());
                child->SetActive(false);
                AddProbe(*child, "B");
                // Sets the child's own flag, but the parent is still inactive, so Awake comes
                // after the marker.
                child->SetActive(true);
                Probe::Calls().push_back("--");
                parent->SetActive(true);
            },
            {"--", "B.Awake", "B.OnEnable"}},
        {"re-parenting under an inactive parent disables, back to the root enables",
            [](Engine&) {
                auto hidden = GameObject::Create("hidden");
                hidden->SetActive(false);
                auto go = GameObject::Create("a");
                AddProbe(*go, "P");
                // Moving between parents changes the effective state just as SetActive does. The
                // object's own flag stays true, so leaving the hidden parent enables it again.
                go->GetTransform().SetParent(&hidden->GetTransform());
                go->GetTransform().SetParent(nullptr);
            },
            {"P.Awake", "P.OnEnable", "P.OnDisable", "P.OnEnable"}},
        {"destroying a parent takes the children: all OnDisable, then all OnDestroy",
            [](Engine&) {
                auto parent = GameObject::Create("parent");
                auto child = GameObject::Create("child", parent->GetTransform());
                AddProbe(*parent, "A");
                AddProbe(*child, "B");
                Object::DestroyImmediate(parent.Get());
                // The reference tests false once its object is destroyed, so this records that the
                // child was gone by the time DestroyImmediate returned.
                Probe::Calls().push_back(child ? "child alive" : "child gone");
            },
            {"A.Awake", "A.OnEnable", "B.Awake", "B.OnEnable", "A.OnDisable", "B.OnDisable", "A.OnDestroy",
                "B.OnDestroy", "child gone"}},
        {"Start runs before the first Update, once",
            [](Engine& e) {
                // The scripts that expect Start, Update and LateUpdate in the list pass true here.
                // The second Tick repeats the updates without another Start.
                AddProbe(*GameObject::Create("a"), "P", true);
                e.Tick(0.1f);
                e.Tick(0.1f);
            },
            {"P.Awake", "P.OnEnable", "P.Start", "P.Update", "P.LateUpdate", "P.Update", "P.LateUpdate"}},
        {"a component disabled before its first frame starts when enabled",
            [](Engine& e) {
                auto p = AddProbe(*GameObject::Create("a"), "P", true);
                // Start is still owed at this point. The Tick while disabled logs nothing and
                // doesn't use it up, so Start comes in the first Tick after enabling.
                p->SetEnabled(false);
                e.Tick(0.1f);
                Probe::Calls().push_back("--");
                p->SetEnabled(true);
                e.Tick(0.1f);
            },
            {"P.Awake", "P.OnEnable", "P.OnDisable", "--", "P.OnEnable", "P.Start", "P.Update", "P.LateUpdate"}},
        {"an inactive object gets no Update",
            [](Engine& e) {
                auto go = GameObject::Create("a");
                AddProbe(*go, "P", true);
                e.Tick(0.1f);
                go->SetActive(false);
                e.Tick(0.1f);
            },
            {"P.Awake", "P.OnEnable", "P.Start", "P.Update", "P.LateUpdate", "P.OnDisable"}},
        {"quit and pause reach every live behaviour in wake order",
            [](Engine& e) {
                AddProbe(*GameObject::Create("a"), "A");
                auto b = GameObject::Create("b");
                AddProbe(*b, "B");
                // B is inactive but still alive, so it gets the pause and quit calls too.
                // Repeating either call logs nothing, since the state doesn't change.
                b->SetActive(false);
                e.SetPaused(true);
                e.SetPaused(true);
                e.Quit();
                e.Quit();
            },
            {"A.Awake", "A.OnEnable", "B.Awake", "B.OnEnable", "B.OnDisable", "A.Pause", "B.Pause",
                "A.OnApplicationQuit", "B.OnApplicationQuit"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new engine keeps objects of earlier scripts from adding hooks to this one. The list is
        // cleared after the restart, so whatever the old engine's shutdown logged is dropped as
        // well.
        RestartEngine();
        Calls().clear();
        c.run(E());
        EXPECT_EQ(Calls(), c.expected);
    }
}

TEST_F(LifecycleTest, QuitIsRecorded)
{
    EXPECT_FALSE(Application::IsQuitRequested());
    // The static call must reach the current engine: both the application's flag and the engine's
    // own state are checked.
    Application::Quit();
    EXPECT_TRUE(Application::IsQuitRequested());
    EXPECT_TRUE(E().IsQuitting());
}

} // namespace
