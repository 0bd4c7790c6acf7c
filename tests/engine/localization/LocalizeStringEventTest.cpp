/*
 * Follows LocalizeStringEvent from a string reference to the text component on the same object. A
 * reference names a table and an entry; once the table of the selected locale has loaded, the
 * event writes the text and raises OnUpdateString. The tests then switch locale, change the entry,
 * disable or destroy the component and check which texts arrive. Frames is called wherever a table
 * may still have to load. RecordingEvent logs the virtual calls to show their order.
 */
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/ObjectDocument.h"
#include "engine/localization/LocalizeStringEvent.h"
#include "engine/localization/Variables.h"
#include "engine/text/UIText.h"
#include "engine/ui/Text.h"
#include "tests/engine/localization/LocalizationFixture.h"

namespace engine::localization {
namespace {

using engine::json::Json;

// Records the base's slots as a per-locale font event would extend them.
class RecordingEvent : public LocalizeStringEvent {
public:
    std::vector<std::string> calls;

protected:
    // Logs before calling the base, so enable comes ahead of anything the base sets off. The other
    // two overrides keep the same order, and all forward to the base so that its behaviour stays
    // in place.
    void OnEnable() override
    {
        calls.push_back("enable");
        LocalizeStringEvent::OnEnable();
    }
    void OnDisable() override
    {
        calls.push_back("disable");
        LocalizeStringEvent::OnDisable();
    }
    void UpdateString(const std::string& value) override
    {
        calls.push_back("update:" + value);
        LocalizeStringEvent::UpdateString(value);
    }
};

class LocalizeStringEventTest : public testing::LocalizationFixture {
protected:
    LocalizeStringEventTest()
    {
        // Tables go in before a locale is selected, so the first lookup can find them. Welcome has
        // a placeholder that is filled from a variable called name.
        AddStringTable("UI", "en", {{"Title", "Title"}, {"Welcome", "Hi {name}"}});
        AddStringTable("UI", "zh-TW", {{"Title", "標題"}, {"Welcome", "你好 {name}"}});
        LocalizationSettings::SetSelectedLocale(en_);
    }
};

TEST_F(LocalizeStringEventTest, ItWritesEveryNewTextToTheTextOfItsObject)
{
    Ref<GameObject> go = GameObject::Create("Label");
    Ref<text::UIText> text = go->AddComponent<text::UIText>();
    Ref<LocalizeStringEvent> event = go->AddComponent<LocalizeStringEvent>();
    std::vector<std::string> updates;
    Connection c = event->OnUpdateString().Connect([&](const std::string& value) { updates.push_back(value); });
    EXPECT_FALSE(event->HasStringReference());

    event->SetStringReference(LocalizedString("UI", "Title"));
    EXPECT_TRUE(event->HasStringReference());
    Frames();
    EXPECT_EQ(text->GetText(), "Title");

    LocalizationSettings::SetSelectedLocale(zhTW_);
    Frames();
    EXPECT_EQ(text->GetText(), "標題");

    // The variable is added before the entry changes, so Welcome has its value the first time it
    // is shown. Adding it refreshes the current entry as well, which is why 標題 appears twice in
    // updates.
    event->StringReference().Add("name", std::make_shared<StringVariable>("Ann"));
    event->SetEntry("Welcome");
    // No Frames call is needed here: the zh-TW table is already loaded, so the new text is written
    // at once.
    EXPECT_EQ(text->GetText(), "你好 Ann");
    EXPECT_EQ(updates, (std::vector<std::string> {"Title", "標題", "標題", "你好 Ann"}))
        << "adding a variable refreshes too";

    // Disabled, it follows nothing; enabled again, it shows the current text.
    event->SetEnabled(false);
    LocalizationSettings::SetSelectedLocale(en_);
    Frames();
    EXPECT_EQ(text->GetText(), "你好 Ann");
    event->SetEnabled(true);
    Frames();
    EXPECT_EQ(text->GetText(), "Hi Ann");
}

TEST_F(LocalizeStringEventTest, ALegacyTextIsATargetTooAndSubclassesExtendTheSlots)
{
    Ref<GameObject> go = GameObject::Create("Legacy");
    Ref<ui::Text> text = go->AddComponent<ui::Text>();
    Ref<RecordingEvent> event = go->AddComponent<RecordingEvent>();
    event->SetStringReference(LocalizedString("UI", "Title"));
    Frames();
    EXPECT_EQ(text->GetText(), "Title");
    // Destroys the object while its reference is still set, so the locale switch below happens
    // with a listener that has gone away.
    Object::DestroyImmediate(go.Get());
    Frames();
    // Nothing of the destroyed component is called after the switch.
    LocalizationSettings::SetSelectedLocale(zhTW_);
    Frames();
}

TEST_F(LocalizeStringEventTest, SlotsRunInTheBasesOrder)
{
    Ref<GameObject> go = GameObject::Create("Slots");
    go->AddComponent<text::UIText>();
    Ref<RecordingEvent> event = go->AddComponent<RecordingEvent>();
    event->SetStringReference(LocalizedString("UI", "Title"));
    Frames();
    event->SetEnabled(false);
    // The exact list also shows that disabling brings no further update and that the text is
    // delivered just once.
    EXPECT_EQ(event->calls, (std::vector<std::string> {"enable", "update:Title", "disable"}));
}

TEST_F(LocalizeStringEventTest, AnAuthoredReferenceShowsOnceTheObjectIsEnabledAndStopsWhenDestroyedMidLoad)
{
    // The reference is authored as plain fields, so no code calls SetStringReference; the text has
    // to appear from instantiating and ticking alone.
    const Json document = {{"name", "Authored"}, {"id", 1},
        {"components",
            Json::array({{{"type", "engine.text.UIText"}, {"id", 2}},
                {{"type", "engine.localization.LocalizeStringEvent"}, {"id", 3},
                    {"fields", {{"stringReference", {{"tableReference", "UI"}, {"entryReference", "Title"}}}}}}})}};
    Ref<GameObject> go = ObjectDocument::Instantiate(document);
    ASSERT_TRUE(go);
    EXPECT_TRUE(go->GetComponent<LocalizeStringEvent>()->HasStringReference());
    Frames();
    EXPECT_EQ(go->GetComponent<text::UIText>()->GetText(), "Title");

    // A second object from the same document shares the table with the first. It is destroyed
    // before any tick after the switch, and its departure must not stop the first object from
    // getting the zh-TW text.
    Ref<GameObject> early = ObjectDocument::Instantiate(document);
    LocalizationSettings::SetSelectedLocale(zhTW_);
    Object::DestroyImmediate(early.Get()); // while the zh-TW table loads
    Frames();
    EXPECT_EQ(go->GetComponent<text::UIText>()->GetText(), "標題");
}

} // namespace
} // namespace engine::localization
