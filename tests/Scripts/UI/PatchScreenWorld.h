#pragma once
// The patch screen's objects built in code, as the launch scene authors them: the menu, its dialog,
// the support form and the toast view, each on an object that wakes only once its attributes are
// set. Every attribute is shown through a recording setter, so the tests read what the screen
// wrote (texts, the variables of smart strings, flags, the progress) without depending on how a
// widget draws it. Buttons are real buttons, clicked as the player would.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Scripts/UI/PatchMenu.h"
#include "Scripts/UI/PatchPopDialog.h"
#include "ScriptsGameCore/Components/ComponentAttributeSetter.h"
#include "ScriptsGameCore/Support/SupportView.h"
#include "engine/content/MemoryAssets.h"
#include "engine/localization/LocalizationSettings.h"
#include "engine/localization/StringTable.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "tests/support/LogRecorder.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestEngineOptions.h"

namespace GameCore::test {

// What the screen last wrote to one attribute.
class RecordingSetter : public ComponentAttributeSetter<engine::Transform> {
public:
    using ComponentAttributeSetter::Set;
    using ComponentAttributeSetter::SetVariable;
    void Set(const std::optional<std::string>& value) override { text = value; }
    void Set(float value) override { number = value; }
    void Set(bool value) override { flag = value; }
    void SetVariable(const std::string& variableName, const std::string& value) override
    {
        variables[variableName] = value;
        ++variableWrites;
    }

    std::optional<std::string> text;
    std::optional<float> number;
    std::optional<bool> flag;
    std::map<std::string, std::string> variables;
    int variableWrites = 0;
};

// The screen's objects, made in the current engine.
class PatchScreenObjects {
public:

    // An inactive object with a view of type V whose attributes record what is written to them.
    template<class V> engine::Ref<V> MakeView(const std::string& name, const std::vector<std::string>& texts,
        const std::vector<std::string>& floats, const std::vector<std::string>& flags,
        const std::vector<std::string>& buttonKeys = {})
    {
        engine::Ref<engine::GameObject> go = engine::GameObject::Create(name);
        go->SetActive(false);
        engine::Ref<V> view = go->template AddComponent<V>();
        engine::Ref<engine::Component> anchor(&go->GetTransform());
        for (const std::string& key : texts)
            view->textAttributes.push_back({key, anchor, Recorder(name, key)});
        for (const std::string& key : floats)
            view->floatAttributes.push_back({key, anchor, Recorder(name, key)});
        for (const std::string& key : flags)
            view->booleanAttributes.push_back({key, anchor, Recorder(name, key)});
        for (const std::string& key : buttonKeys) {
            engine::Ref<engine::GameObject> child = engine::GameObject::Create(key, go->GetTransform());
            engine::Ref<engine::ui::Button> button = child->template AddComponent<engine::ui::Button>();
            view->namedComponentRefs.push_back({key, engine::Ref<engine::Component>(button.Get())});
            buttons[name + "." + key] = button;
        }
        return view;
    }

    // The dialog, awake and hidden as the scene has it.
    engine::Ref<PatchPopDialog> MakeDialog()
    {
        auto made = MakeView<PatchPopDialog>("Dialog",
            {"title", "message", "announcement", "confirmText", "cancelText"}, {},
            {"showNotice", "showAnnouncement", "showConfirmButton", "showCancelButton"}, {"btnConfirm", "btnCancel"});
        made->GetGameObject()->SetActive(true);
        made->GetGameObject()->SetActive(false);
        return made;
    }

    // The menu with its dialog and the support form (hidden), awake as the scene has them. It
    // follows the scene's PatchManager when there is one; else tests call its handlers as the
    // flow would.
    engine::Ref<PatchMenu> MakeMenu()
    {
        dialog = MakeDialog();
        support = MakeView<SupportView>("Support", {}, {}, {});
        support->GetGameObject()->SetActive(true);
        support->GetGameObject()->SetActive(false);
        menu = MakeView<PatchMenu>("Menu", {"version", "status"}, {"progress"}, {"show_support"});
        menu->_patchPopDialog = dialog;
        menu->_supportView = support;
        menu->GetGameObject()->SetActive(true);
        return menu;
    }

    RecordingSetter& Attribute(const std::string& view, const std::string& key) { return *recorders.at(view + "." + key); }
    void Click(const std::string& view, const std::string& button) { buttons.at(view + "." + button)->OnClick().Invoke(); }
    bool DialogShown() const { return dialog && dialog->GetGameObject()->ActiveSelf(); }

    engine::Ref<PatchPopDialog> dialog;
    engine::Ref<SupportView> support;
    engine::Ref<PatchMenu> menu;
    std::map<std::string, std::shared_ptr<RecordingSetter>> recorders;
    std::map<std::string, engine::Ref<engine::ui::Button>> buttons;

private:
    std::shared_ptr<RecordingSetter> Recorder(const std::string& view, const std::string& key)
    {
        auto setter = std::make_shared<RecordingSetter>();
        recorders[view + "." + key] = setter;
        return setter;
    }
};

// An engine of its own for the screen's objects, with in-memory content.
class PatchScreenWorld : public PatchScreenObjects {
public:
    explicit PatchScreenWorld(engine::RuntimePlatform platform = engine::RuntimePlatform::LinuxPlayer)
        : engine_(std::make_unique<engine::Engine>(Options(dir_.Path(), platform)))
    {
        memory = engine::content::MemoryAssets::Create();
    }

    void Tick(int frames = 1, float dt = 1.0f / 60)
    {
        for (int i = 0; i < frames; ++i)
            engine_->Tick(dt);
    }

    // "PatchStringTable" in English with the given entries, the selected locale.
    void UseStrings(const std::map<std::string, std::string>& entries)
    {
        using namespace engine::localization;
        Locale* en = LocalizationSettings::AvailableLocales().AddLocale(std::make_unique<Locale>("en", "English"));
        auto table = std::make_unique<StringTable>("PatchStringTable", "en");
        for (const auto& [key, text] : entries)
            table->AddEntry(key, text);
        memory->AddConfig(StringTable::TableAddress("PatchStringTable", "en"), std::move(table));
        LocalizationSettings::SetSelectedLocale(en);
    }

    gctest::LogRecorder log;
    std::shared_ptr<engine::content::MemoryAssets> memory;

private:
    static engine::EngineOptions Options(const std::filesystem::path& dir, engine::RuntimePlatform platform)
    {
        engine::EngineOptions options = gctest::TestEngineOptions(dir);
        options.platform = platform;
        return options;
    }

    gctest::TempDir dir_;
    std::unique_ptr<engine::Engine> engine_;
};

} // namespace GameCore::test
