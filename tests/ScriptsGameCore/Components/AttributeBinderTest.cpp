/*
 * Drives a view's bindings from getter to setter: getters are bound to named attributes, polled in
 * passes, and their values land in setters that log what they receive. A view needs its lists
 * filled before it wakes, and a binder from NewBinder before it accepts binds; UpdateBinder then
 * runs one pass and DisposeBinder ends the bindings. Binders form a tree, so passes and disposal
 * travel from parent to child. The recorders of a test share one list of writes, which Take
 * empties, so a check sees only what came after the previous Take.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ComponentsTestWorld.h"
#include "ScriptsGameCore/Components/AttributeBinderComponent.h"
#include "ScriptsGameCore/Components/ComponentAttributeSetter.h"
#include "ScriptsGameCore/Components/NumberText.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "tests/support/LogRecorder.h"

namespace GameCore::testing {
namespace {

using engine::GameObject;
using engine::LogType;
using engine::Ref;
using Binder = AttributeBinderComponent::Binder;
using Writes = std::vector<std::string>;

// Records every write it gets, tagged with the attribute's name.
class RecordingSetter : public ComponentAttributeSetter<engine::Component> {
public:
    using ComponentAttributeSetter::Set;

    RecordingSetter(std::string tag, std::shared_ptr<Writes> writes) : tag_(std::move(tag)), writes_(std::move(writes))
    {
    }

    // The prefix names the overload that ran, so a test notices a value that arrives through the
    // wrong one. Null text is logged as "<null>" to keep it apart from empty text, which leaves
    // nothing after "s:".
    void Set(const std::optional<std::string>& value) override { Record("s:" + value.value_or("<null>")); }
    void Set(std::int32_t value) override { Record("i:" + std::to_string(value)); }
    void Set(float value) override { Record("f:" + NumberText::FormatFloat(value)); }
    void Set(bool value) override { Record(std::string("b:") + (value ? "1" : "0")); }
    void Set(const engine::localization::LocalizedString& value) override
    {
        Record("l:" + value.TableReference().name + "/" + value.TableEntryReference().key);
    }
    void SetVariable(const std::string& name, const std::string& value) override { Record("v:" + name + "=" + value); }
    void SetVariable(const std::string& name, std::int32_t value) override
    {
        Record("v:" + name + "=i" + std::to_string(value));
    }
    void SetVariable(const std::string& name, std::int64_t value) override
    {
        Record("v:" + name + "=l" + std::to_string(value));
    }
    void SetVariable(const std::string& name, float value) override
    {
        Record("v:" + name + "=f" + NumberText::FormatFloat(value));
    }
    void SetVariable(const std::vector<engine::Value>& variables) override
    {
        Record("vars:" + std::to_string(variables.size()));
    }

private:
    // Puts the tag in front: an attribute tagged t that receives the text "a" logs "t=s:a". The
    // entries of several recorders land in one list, which makes their relative order testable.
    void Record(const std::string& what) { writes_->push_back(tag_ + "=" + what); }

    std::string tag_;
    std::shared_ptr<Writes> writes_;
};

class AttributeBinderTest : public ::testing::Test {
protected:
    // A view whose lists `author` fills before the view wakes (its lookups are built then).
    Ref<AttributeBinderComponent> MakeView(const std::string& name,
        const std::function<void(AttributeBinderComponent&)>& author = {}, engine::Transform* parent = nullptr)
    {
        auto object = parent ? GameObject::Create(name, *parent) : GameObject::Create(name);
        // Adding the component to an inactive object holds back its waking. The order matters: on
        // an active object the lookups would be built from lists that are still empty, and later
        // writes by name would find nothing.
        object->SetActive(false);
        auto view = object->AddComponent<AttributeBinderComponent>();
        if (author)
            author(*view);
        object->SetActive(true);
        return view;
    }

    std::shared_ptr<RecordingSetter> Recorder(const std::string& tag)
    {
        return std::make_shared<RecordingSetter>(tag, writes);
    }

    // A view with one attribute of each kind, tagged t, i, f and b.
    Ref<AttributeBinderComponent> MakeRecordedView()
    {
        // The component reference stays null because the recorder is supplied directly as the
        // setter. Writes therefore reach the log without any widget behind the attribute.
        return MakeView("view", [this](AttributeBinderComponent& v) {
            v.textAttributes.push_back({"t", nullptr, Recorder("t")});
            v.integerAttributes.push_back({"i", nullptr, Recorder("i")});
            v.floatAttributes.push_back({"f", nullptr, Recorder("f")});
            v.booleanAttributes.push_back({"b", nullptr, Recorder("b")});
        });
    }

    // Swaps out the contents and keeps the shared list itself, so recorders created earlier go on
    // writing to the list that the next Take reads.
    Writes Take() { return std::exchange(*writes, {}); }

    ComponentsTestWorld world;
    // Shared with the recorders because members are destroyed in reverse order: this pointer goes
    // before the world does, and a setter that is still held there needs its own share of the
    // list.
    std::shared_ptr<Writes> writes = std::make_shared<Writes>();
};

// Binding writes the current value at once; after that a pass compares the getter's result with
// the last one and writes only on a difference. The two expectation columns keep the write at the
// bind apart from those of the three passes.
TEST_F(AttributeBinderTest, PollersWriteOnlyChangedValues)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Row {
        const char* name;
        // Binds on the view; the step counter moves the getter's value between passes.
        std::function<void(AttributeBinderComponent&, const int& step)> bind;
        Writes atCall;
        Writes afterThreePasses;
    };
    // The comparison is plain equality. NaN is unequal to itself and is written again in each
    // pass, while -0 equals 0 and is not. The integer getter returns step / 2, so passes 1 to 3
    // yield 0, 1, 1 and produce a single write.
    const Row rows[] = {
        {"unchanged float", [](auto& v, const int&) { v.Bind("f", [] { return 1.5f; }); }, {"f=f:1.5"}, {}},
        {"NaN float is written every pass", [nan](auto& v, const int&) { v.Bind("f", [nan] { return nan; }); },
            {"f=f:NaN"}, {"f=f:NaN", "f=f:NaN", "f=f:NaN"}},
        {"float moved once", [](auto& v, const int& step) { v.Bind("f", [&step] { return step >= 2 ? 2.0f : 1.0f; }); },
            {"f=f:1"}, {"f=f:2"}},
        {"negative zero equals zero",
            [](auto& v, const int& step) { v.Bind("f", [&step] { return step ? -0.0f : 0.0f; }); }, {"f=f:0"}, {}},
        {"null text to empty text",
            [](auto& v, const int& step) {
                v.Bind("t", [&step] { return step ? std::optional<std::string>("") : std::nullopt; });
            },
            {"t=s:<null>"}, {"t=s:"}},
        {"equal text content from new strings",
            [](auto& v, const int& step) { v.Bind("t", [&step] { return std::string("n") + (step > 5 ? "x" : ""); }); },
            {"t=s:n"}, {}},
        {"integer", [](auto& v, const int& step) { v.Bind("i", [&step] { return std::int32_t {step / 2}; }); },
            {"i=i:0"}, {"i=i:1"}},
        {"boolean", [](auto& v, const int& step) { v.Bind("b", [&step] { return step % 2 == 1; }); }, {"b=b:0"},
            {"b=b:1", "b=b:0", "b=b:1"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto view = MakeRecordedView();
        view->NewBinder();
        // The getters hold a reference to this counter, so raising it in the loop changes what
        // they return. It lives only for one row, which is why the view is destroyed before the
        // row ends.
        int step = 0;
        row.bind(*view, step);
        EXPECT_EQ(Take(), row.atCall);
        for (step = 1; step <= 3; ++step)
            view->UpdateBinder();
        EXPECT_EQ(Take(), row.afterThreePasses);
        engine::Object::DestroyImmediate(view->GetGameObject().Get());
    }
}

// A handler gets the previous and the current value. For the call made at the bind there is no
// previous value, so the first one is passed twice: {1, 1}, and later {1, 4} when the value moves
// from 1 to 4.
TEST_F(AttributeBinderTest, HandlersSeeOldAndNewValues)
{
    auto view = MakeRecordedView();
    view->NewBinder();
    int value = 1;
    std::vector<std::pair<int, int>> seen;
    view->Bind([&] { return value; }, [&](std::int32_t old, std::int32_t now) { seen.emplace_back(old, now); });
    EXPECT_EQ(seen, (std::vector<std::pair<int, int>> {{1, 1}}));
    view->UpdateBinder();
    value = 4;
    view->UpdateBinder();
    // Nothing moved since the pass before, so this one must not add a second {1, 4}.
    view->UpdateBinder();
    EXPECT_EQ(seen, (std::vector<std::pair<int, int>> {{1, 1}, {1, 4}}));

    // Lists are compared by identity: the same list changed in place is no change.
    auto list = std::make_shared<std::vector<std::int32_t>>(std::vector<std::int32_t> {1});
    auto current = list;
    int listChanges = 0;
    view->Bind([&] { return current; },
        [&](const AttributeBinderComponent::IntList& old, const AttributeBinderComponent::IntList& now) {
            ++listChanges;
            // The call at the bind passes the same list as old and new, so the two can be expected
            // to differ only from the second call on.
            if (listChanges > 1) {
                EXPECT_NE(old, now);
            }
        });
    list->push_back(2);
    view->UpdateBinder();
    EXPECT_EQ(listChanges, 1);
    // A copy with equal contents is a different object, and that alone counts as a change. Code
    // that edits a list in place has to hand out a new list to be noticed.
    current = std::make_shared<std::vector<std::int32_t>>(*list);
    view->UpdateBinder();
    EXPECT_EQ(listChanges, 2);

    std::vector<std::string> texts;
    std::optional<std::string> text;
    view->Bind([&] { return text; },
        [&](const std::optional<std::string>& old, const std::optional<std::string>& now) {
            texts.push_back(old.value_or("<null>") + ">" + now.value_or("<null>"));
        });
    // Null and empty text are different values, so this step triggers the handler. The logged
    // "<null>>" reads as null before the separator and empty text after it.
    text = "";
    view->UpdateBinder();
    EXPECT_EQ(texts, (std::vector<std::string> {"<null>><null>", "<null>>"}));
}

TEST_F(AttributeBinderTest, BindDataRunsUpdateWhenDirty)
{
    auto view = MakeRecordedView();
    view->NewBinder();
    bool dirty = false;
    int updates = 0;
    // The last argument asks for one update at the bind, even though the dirty check returns false
    // at that moment.
    view->BindData([&] { return dirty; }, [&] { ++updates; }, true);
    EXPECT_EQ(updates, 1);
    view->UpdateBinder();
    dirty = true;
    view->UpdateBinder();
    view->BindData([&] { return dirty; }, [&] { ++updates; }, false);
    EXPECT_EQ(updates, 2);
    view->UpdateBinder();
    // Both bindings are dirty now, so one pass adds two updates: 2 becomes 4. Nothing resets the
    // flag on the binding's behalf; it stays dirty until the caller clears it.
    EXPECT_EQ(updates, 4);
}

// Lookup by name and lookup by position follow different rules. Names go through a map that leaves
// out empty names and keeps one entry per name, while positions index the authored list and so
// still reach the entries that the map hides.
TEST_F(AttributeBinderTest, DuplicateEmptyAndMissingNames)
{
    auto view = MakeView("view", [this](AttributeBinderComponent& v) {
        v.textAttributes.push_back({"title", nullptr, Recorder("first")});
        v.textAttributes.push_back({"title", nullptr, Recorder("second")});
        v.textAttributes.push_back({"", nullptr, Recorder("unnamed")});
        v.textAttributes.push_back({"nosetter", nullptr, nullptr});
        v.integerAttributes.push_back({"", nullptr, Recorder("onlyUnnamed")});
    });
    view->Set("title", "a");
    view->Set("", "b");
    view->Set("nosetter", "c");
    view->Set("absent", "d");
    EXPECT_EQ(Take(), (Writes {"second=s:a"})) << "the later entry of a name wins; empty names are not keys";

    const struct {
        // Index 3 exists but has no setter, 4 is one past the end and -1 lies before the start;
        // these three are ignored without a write.
        int index;
        Writes expected;
    } positions[] = {{0, {"first=s:x"}}, {1, {"second=s:x"}}, {2, {"unnamed=s:x"}}, {3, {}}, {4, {}}, {-1, {}}};
    for (const auto& row : positions) {
        SCOPED_TRACE(row.index);
        view->SetAt(row.index, "x");
        EXPECT_EQ(Take(), row.expected);
    }
    // The only integer entry is unnamed, so the integer map is empty and even position 0 writes
    // nothing. The text list behaves differently because it also has named entries.
    view->SetAt(0, std::int32_t {1});
    EXPECT_EQ(Take(), Writes {}) << "a kind whose map is empty has no attributes, by position neither";
    EXPECT_FALSE(view->textAttributes[3].isValid());
    // The match ignores case and accepts part of a name: "TIT" is found in "title".
    EXPECT_TRUE(view->textAttributes[0].IsMatch("TIT"));
    EXPECT_FALSE(view->textAttributes[0].IsMatch("x"));
}

TEST_F(AttributeBinderTest, WritesByNameReachTheSetterSlots)
{
    auto view = MakeRecordedView();
    std::vector<engine::Value> pair;
    pair.emplace_back(std::string("n"));
    pair.emplace_back(std::int32_t {1});
    // One call makes two writes, first the text and then its variables, which the log shows as
    // "t=s:v" followed by "t=vars:2".
    view->Set("t", "v", pair);
    view->Set("t", engine::localization::LocalizedString {"Table", "Entry"});
    view->SetVariable("t", "a", std::string("x"));
    view->SetVariable("t", "a", std::int32_t {2});
    view->SetVariable("t", "a", std::int64_t {3});
    view->SetVariable("t", "a", 0.5f);
    view->SetVariable("t", std::vector<engine::Value>());
    view->Set("i", std::int32_t {7});
    view->Set("f", 0.25f);
    view->Set("b", true);
    // The name "i" exists only among the integer attributes. A float written to it is looked up in
    // the float list, finds nothing and leaves no entry in the log.
    view->Set("i", 0.5f);
    EXPECT_EQ(Take(),
        (Writes {"t=s:v", "t=vars:2", "t=l:Table/Entry", "t=v:a=x", "t=v:a=i2", "t=v:a=l3", "t=v:a=f0.5", "t=vars:0",
            "i=i:7", "f=f:0.25", "b=b:1"}));
}

TEST_F(AttributeBinderTest, ValuesByPositionStopAtTheIntegerList)
{
    auto view = MakeView("view", [this](AttributeBinderComponent& v) {
        v.integerAttributes.push_back({"a", nullptr, Recorder("a")});
        v.integerAttributes.push_back({"b", nullptr, Recorder("b")});
        v.booleanAttributes.push_back({"flag", nullptr, Recorder("flag")});
    });
    // One value more than there are integer attributes. The surplus 3 is dropped and must not
    // spill over into another list.
    const std::vector<std::int32_t> values {1, 2, 3};
    view->Set(std::span<const std::int32_t>(values));
    EXPECT_EQ(Take(), (Writes {"a=i:1", "b=i:2"})) << "the boolean list plays no part";
    auto bare = MakeView("bare", [this](AttributeBinderComponent& v) {
        v.booleanAttributes.push_back({"flag", nullptr, Recorder("flag")});
    });
    bare->Set(std::span<const std::int32_t>(values));
    EXPECT_EQ(Take(), Writes {});
}

// A bind is refused when the view has no binder, the name is unknown or the callback is empty.
// Refusal means a warning, no call of the getter and nothing left behind for later passes.
TEST_F(AttributeBinderTest, RefusedBindsWarnAndCallNothing)
{
    auto view = MakeRecordedView();
    gctest::LogRecorder log;
    int calls = 0;
    auto getter = [&] {
        ++calls;
        return std::string("x");
    };
    view->Bind("t", getter);
    EXPECT_EQ(log.Count(LogType::Warning), 1) << "no binder yet";
    view->NewBinder();
    view->Bind("missing", getter);
    view->Bind("missing", [&] {
        ++calls;
        return std::int32_t {1};
    });
    view->Bind("missing", [&] {
        ++calls;
        return 1.0f;
    });
    view->Bind("missing", [&] {
        ++calls;
        return true;
    });
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(log.Contains(LogType::Warning, "Can't bind text attribute [missing]: attribute not found"));
    EXPECT_TRUE(log.Contains(LogType::Warning, "Can't bind integer attribute [missing]: attribute not found"));
    EXPECT_TRUE(log.Contains(LogType::Warning, "Can't bind float attribute [missing]: attribute not found"));
    EXPECT_TRUE(log.Contains(LogType::Warning, "Can't bind boolean attribute [missing]: attribute not found"));
    view->Bind("t", std::function<std::string()>());
    // The immediate update is requested here, yet without a dirty check the bind is refused before
    // the update could run.
    view->BindData(
        {}, [] {}, true);
    // One for the missing binder, four for unknown names, one for the empty getter and one for the
    // empty dirty check.
    EXPECT_EQ(log.Count(LogType::Warning), 7);
    view->UpdateBinder();
    EXPECT_EQ(Take(), Writes {});
}

// Adds a panel that names a button, a toggle and a child view. The child has to exist before the
// panel does, because the panel's references are read when it wakes.
class ListenedView : public AttributeBinderTest {
protected:
    void SetUp() override
    {
        auto widgets = GameObject::Create("widgets");
        button = widgets->AddComponent<engine::ui::Button>();
        toggle = widgets->AddComponent<engine::ui::Toggle>();
        auto childView = MakeView("child");
        child = childView;
        view = MakeView("panel", [&](AttributeBinderComponent& v) {
            v.namedComponentRefs.push_back({"ok", button});
            v.namedComponentRefs.push_back({"sound", toggle});
            v.namedComponentRefs.push_back({"child", childView});
        });
    }

    Ref<engine::ui::Button> button;
    Ref<engine::ui::Toggle> toggle;
    Ref<AttributeBinderComponent> view;
    Ref<AttributeBinderComponent> child;
};

TEST_F(ListenedView, ButtonsAndTogglesGetOneListenerUntilDisposal)
{
    // Added outside the binder, to show that a bind takes over the button's whole listener list
    // and not just the entries it made itself.
    button->OnClick().Add([] {});
    view->NewBinder();
    int clicks = 0;
    std::vector<bool> flips;
    EXPECT_EQ(view->BindButton("ok", [&] { ++clicks; }), button);
    EXPECT_EQ(view->BindToggle("sound", [&](bool on) { flips.push_back(on); }), toggle);
    EXPECT_EQ(button->OnClick().Count(), 1u) << "earlier listeners are removed";
    button->OnClick().Invoke();
    toggle->SetIsOn(false);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(flips, (std::vector<bool> {false}));
    // An empty handler still clears the list. The button is found, so it is returned just as in a
    // successful bind.
    EXPECT_EQ(view->BindButton("ok", {}), button);
    EXPECT_EQ(button->OnClick().Count(), 0u) << "no click handler leaves none";

    gctest::LogRecorder log;
    // The name exists but refers to a toggle. The component's type must match as well as its name,
    // otherwise the result is null and a warning names the view's object.
    EXPECT_FALSE(view->BindButton("sound", [] {}));
    EXPECT_FALSE(view->BindToggle("ok", [](bool) {}));
    EXPECT_TRUE(log.Contains(LogType::Warning, "Can't bind button [sound]: component not found on panel"));
    EXPECT_TRUE(log.Contains(LogType::Warning, "Can't bind toggle [ok]: component not found"));
    EXPECT_EQ(toggle->OnValueChanged().Count(), 1u) << "a refused bind leaves the listeners";

    view->BindButton("ok", [&] { ++clicks; });
    view->DisposeBinder();
    EXPECT_EQ(button->OnClick().Count(), 0u);
    EXPECT_EQ(toggle->OnValueChanged().Count(), 0u);
}

// Replacing a binder disposes the old one together with its child binders. The view adds 1 and the
// child adds 10, so a total of 11 proves that both callbacks ran exactly once.
TEST_F(ListenedView, NewBinderDisposesEverythingOfTheOldOne)
{
    auto first = view->NewBinder();
    int unbound = 0;
    view->OnUnbind([&] { ++unbound; });
    view->BindButton("ok", [] {});
    ASSERT_EQ(view->GetChildBinder("child"), child);
    // Held here so that the binder can still be examined after the child view has let go of it.
    auto childBinder = child->binder();
    ASSERT_TRUE(childBinder);
    EXPECT_EQ(childBinder->parent(), first);
    child->OnUnbind([&] { unbound += 10; });

    auto second = view->NewBinder();
    EXPECT_NE(first, second);
    EXPECT_TRUE(first->IsDisposed());
    EXPECT_EQ(unbound, 11);
    EXPECT_EQ(button->OnClick().Count(), 0u);
    EXPECT_FALSE(child->binder()) << "the child waits for a new binder";
    EXPECT_TRUE(childBinder->IsDisposed());
    EXPECT_FALSE(childBinder->parent());
    // The view has already disposed this binder. Disposal has to be repeatable because the view
    // and code that holds the binder may both ask for it.
    first->Dispose();
    EXPECT_EQ(unbound, 11) << "a second disposal changes nothing";
}

// A binder keeps its pollers and child binders in a single chain, in the order they were added.
// The child attached between the two binds on "t" is therefore polled between them. The second
// bind on the same attribute joins the first and does not replace it.
TEST_F(AttributeBinderTest, ChildPollersRunWhereTheChildWasAttached)
{
    auto child = MakeView("child", [this](AttributeBinderComponent& v) {
        v.textAttributes.push_back({"c", nullptr, Recorder("c")});
    });
    auto view = MakeView("view", [&](AttributeBinderComponent& v) {
        v.textAttributes.push_back({"t", nullptr, Recorder("t")});
        v.namedComponentRefs.push_back({"child", child});
    });
    view->NewBinder();
    int step = 0;
    view->Bind("t", [&] { return "a" + std::to_string(step); });
    view->GetChildBinder("child");
    child->Bind("c", [&] { return "c" + std::to_string(step); });
    view->Bind("t", [&] { return "b" + std::to_string(step); });
    // Drops the writes made at the binds so that the next check sees the pass alone.
    Take();
    step = 1;
    view->UpdateBinder();
    EXPECT_EQ(Take(), (Writes {"t=s:a1", "c=s:c1", "t=s:b1"}));

    int childUnbinds = 0;
    child->OnUnbind([&] { ++childUnbinds; });
    child->DisposeBinder();
    EXPECT_EQ(childUnbinds, 1);
    step = 2;
    view->UpdateBinder();
    EXPECT_EQ(Take(), (Writes {"t=s:a2", "t=s:b2"})) << "a disposed child leaves the parent's chain";

    // The child lost its binder above, so this call gives it a fresh one and attaches that. The
    // callback has to be registered again, since the earlier one went with the old binder.
    view->GetChildBinder("child");
    child->OnUnbind([&] { ++childUnbinds; });
    view->DisposeBinder();
    EXPECT_EQ(childUnbinds, 2) << "the parent disposes the child once";
}

// A binder has at most one parent. Asking for a child that belongs elsewhere moves its existing
// binder, along with the callbacks registered on it, instead of creating another.
TEST_F(AttributeBinderTest, ChildBinderByTransformMovesItUnderThisBinder)
{
    auto child = MakeView("child");
    auto one = MakeView("one");
    auto two = MakeView("two");
    one->NewBinder();
    two->NewBinder();
    child->NewBinder(one);
    auto childBinder = child->binder();
    EXPECT_EQ(childBinder->parent(), one->binder());

    EXPECT_EQ(two->GetChildBinder(child->GetTransform()), child);
    EXPECT_EQ(child->binder(), childBinder) << "the same binder, moved";
    EXPECT_EQ(childBinder->parent(), two->binder());
    int unbinds = 0;
    child->OnUnbind([&] { ++unbinds; });
    // Disposing the former parent shows that the move also took the child out of that parent's
    // chain; otherwise the child would be disposed here and the count would rise.
    one->DisposeBinder();
    EXPECT_EQ(unbinds, 0) << "the old parent no longer holds it";
    two->GetChildBinder(child->GetTransform());
    EXPECT_EQ(childBinder->parent(), two->binder()) << "already under this binder: nothing changes";
    two->DisposeBinder();
    EXPECT_EQ(unbinds, 1);

    // This object carries no view, so there is nothing to return.
    auto plain = GameObject::Create("plain");
    EXPECT_FALSE(two->GetChildBinder(plain->GetTransform()));
}

// Builds the chain top, middle, bottom and then tries to attach top beneath bottom and beneath
// itself. Both attempts must log an error and leave the existing parents as they were.
TEST_F(AttributeBinderTest, BinderCyclesAreRefused)
{
    auto top = MakeView("top");
    auto middle = MakeView("middle");
    auto bottom = MakeView("bottom");
    top->NewBinder();
    middle->NewBinder(top);
    bottom->NewBinder(middle);
    gctest::LogRecorder log;

    bottom->GetChildBinder(top->GetTransform());
    top->binder()->AddChild(top->binder());
    EXPECT_EQ(log.Count(LogType::Error), 2);
    EXPECT_TRUE(log.Contains(LogType::Error, "Child binder cannot be this binder or one of its parents"));
    EXPECT_FALSE(top->binder()->parent());
    EXPECT_EQ(middle->binder()->parent(), top->binder());

    int passes = 0;
    bottom->BindData([&] { return true; }, [&] { ++passes; }, false);
    // One pass from the top reaches the bottom exactly once, by way of the middle, so the refused
    // attachments left no extra link.
    top->UpdateBinder();
    EXPECT_EQ(passes, 1);

    // Only a direct child can be removed. The bottom binder is a grandchild of the top one, so the
    // call logs an error and the binder stays under the middle.
    top->binder()->RemoveChild(*bottom->binder());
    EXPECT_TRUE(log.Contains(LogType::Error, "Child binder is not attached to this parent"));
    EXPECT_EQ(bottom->binder()->parent(), middle->binder());
}

// A path is resolved through the named components of one view after another: "a.b" finds a, then b
// among a's own references. A reference whose whole name contains a dot, like "x.y", is found too.
// A name that leads to something other than a view gives null.
TEST_F(AttributeBinderTest, ChildPathsAndNamedComponents)
{
    auto grandchild = MakeView("grandchild");
    auto dotted = MakeView("dotted");
    auto text = GameObject::Create("label")->AddComponent<engine::ui::Text>();
    auto child = MakeView("a", [&](AttributeBinderComponent& v) { v.namedComponentRefs.push_back({"b", grandchild}); });
    auto view = MakeView("view", [&](AttributeBinderComponent& v) {
        v.namedComponentRefs.push_back({"a", child});
        v.namedComponentRefs.push_back({"x.y", dotted});
        v.namedComponentRefs.push_back({"label", text});
        v.namedComponentRefs.push_back({"", text});
        v.namedComponentRefs.push_back({"gone", nullptr});
    });
    const struct {
        const char* path;
        Ref<AttributeBinderComponent> expected;
    } paths[] = {{"a", child}, {"a.b", grandchild}, {"x.y", dotted}, {"a.c", nullptr}, {"label", nullptr},
        {".a", nullptr}, {"missing", nullptr}};
    for (const auto& row : paths) {
        SCOPED_TRACE(row.path);
        EXPECT_EQ(view->FindChildBinder(row.path), row.expected);
    }
    EXPECT_FALSE(grandchild->binder()) << "finding touches no binder";

    EXPECT_EQ(view->GetNamedComponent<engine::ui::Text>("label"), text);
    EXPECT_EQ(view->GetNamedComponent<engine::ui::Text>(""), text) << "an empty name is a key like any other";
    EXPECT_FALSE(view->GetNamedComponent<engine::ui::Button>("label"));
    EXPECT_EQ(view->GetNamedComponentAt<engine::ui::Text>(2), text);
    // The list has five entries, so 5 is the first index past its end.
    EXPECT_FALSE(view->GetNamedComponentAt<engine::ui::Text>(5));
    EXPECT_FALSE(view->GetNamedComponentAt<engine::ui::Text>(-1));
    EXPECT_EQ(view->GetChildBinderAt(1), dotted);
    EXPECT_FALSE(view->GetChildBinderAt(2));
    ASSERT_TRUE(dotted->binder()) << "the parent has no binder to attach to, yet the child gets one";
    EXPECT_FALSE(dotted->binder()->parent());
    // The view keeps its entry for the name, but the reference to a destroyed component no longer
    // resolves, so the lookup gives null and no stale object.
    engine::Object::DestroyImmediate(text.Get());
    EXPECT_FALSE(view->GetNamedComponent<engine::ui::Text>("label"));
}

// Callbacks may change the chain while it is being walked. A binding added during a pass is first
// polled in the next one, a disposal lets the current pass run to its end, and a destroyed child
// is skipped when its turn comes.
TEST_F(AttributeBinderTest, BindsAndDisposalsDuringAPass)
{
    auto view = MakeRecordedView();
    auto child = MakeView("child", [this](AttributeBinderComponent& v) {
        v.textAttributes.push_back({"c", nullptr, Recorder("c")});
    });
    view->NewBinder();
    child->NewBinder(view);
    int step = 0;
    bool bindMore = false;
    view->Bind("t", [&] {
        if (bindMore) {
            bindMore = false;
            // This bind writes at once, inside the getter of "t", so "i=i:1" is logged before the
            // getter has returned and "t=s:1" follows it.
            view->Bind("i", [&] { return std::int32_t {step}; });
        }
        return std::to_string(step);
    });
    child->Bind("c", [&] { return "c" + std::to_string(step); });
    Take();

    bindMore = true;
    step = 1;
    view->UpdateBinder();
    EXPECT_EQ(Take(), (Writes {"c=s:c1", "i=i:1", "t=s:1"}))
        << "the child was attached first; the new binding wrote at once";
    step = 2;
    view->UpdateBinder();
    EXPECT_EQ(Take(), (Writes {"c=s:c2", "t=s:2", "i=i:2"})) << "and is polled from the next pass";

    // A getter that disposes the whole tree: the pass finishes as it began, the next one runs nothing.
    view->BindData([&] { return step == 3; }, [&] { view->DisposeBinder(); }, false);
    // Added behind the disposing entry. Its write "f=f:3" is the evidence that the pass went on
    // after the binder had been disposed.
    view->Bind("f", [&] { return static_cast<float>(step); });
    Take();
    step = 3;
    view->UpdateBinder();
    EXPECT_FALSE(view->binder());
    EXPECT_FALSE(child->binder());
    Writes pass = Take();
    EXPECT_EQ(pass, (Writes {"c=s:c3", "t=s:3", "i=i:3", "f=f:3"})) << "the pass finishes as it began";
    step = 4;
    view->UpdateBinder();
    EXPECT_EQ(Take(), Writes {});

    // A child destroyed by a getter of its parent's chain.
    view->NewBinder();
    child->NewBinder(view);
    child->Bind("c", [&] { return "c" + std::to_string(step); });
    view->BindData(
        [&] { return step == 5; }, [&] { engine::Object::DestroyImmediate(child->GetGameObject().Get()); }, false);
    // Renewing the binder moves the child behind the entry that destroys it. In the pass at step 5
    // the child is therefore gone before its turn, and "d5" must not appear.
    child->NewBinder(view);
    child->Bind("c", [&] { return "d" + std::to_string(step); });
    Take();
    step = 5;
    view->UpdateBinder();
    EXPECT_FALSE(child);
    step = 6;
    view->UpdateBinder();
    EXPECT_EQ(Take(), Writes {});
}

// A view that is destroyed while its binder is attached disposes that binder and leaves the
// parent's chain. Later passes and disposals of the parent must not reach it a second time.
TEST_F(AttributeBinderTest, DestroyingAViewDetachesItsBinder)
{
    auto parent = MakeView("parent");
    auto child = MakeView("child");
    parent->NewBinder();
    child->NewBinder(parent);
    int unbinds = 0;
    child->OnUnbind([&] { ++unbinds; });
    engine::Object::Destroy(child->GetGameObject().Get());
    // Destroy takes effect with the frame, unlike DestroyImmediate, so the callback is checked
    // only after a tick.
    world.Tick();
    EXPECT_EQ(unbinds, 1);
    parent->UpdateBinder();
    parent->DisposeBinder();
    EXPECT_EQ(unbinds, 1);

    // One that never woke (its object was never active) still leaves its parent clean.
    auto sleeping = GameObject::Create("sleeping");
    sleeping->SetActive(false);
    auto asleep = sleeping->AddComponent<AttributeBinderComponent>();
    // The parent's binder was disposed above, so it needs a new one before another child can
    // attach.
    parent->NewBinder();
    asleep->NewBinder(parent);
    asleep->OnUnbind([&] { ++unbinds; });
    engine::Object::DestroyImmediate(sleeping.Get());
    EXPECT_EQ(unbinds, 2);
    parent->UpdateBinder();
}

// Uses a real label and the factory's setter in place of a recorder, so the value travels the
// whole way from the getter to the displayed text.
TEST_F(AttributeBinderTest, WidgetsShowBoundValues)
{
    auto label = GameObject::Create("label")->AddComponent<engine::ui::Text>();
    auto view = MakeView("view", [&](AttributeBinderComponent& v) {
        v.integerAttributes.push_back({"count", label, IntegerComponentRef::CreateSetter(*label)});
    });
    view->NewBinder();
    std::int32_t count = -42;
    view->Bind("count", [&] { return count; });
    EXPECT_EQ(label->GetText(), "-42");
    count = 7;
    world.Tick();
    view->UpdateBinder();
    EXPECT_EQ(label->GetText(), "7");
}

} // namespace
} // namespace GameCore::testing
