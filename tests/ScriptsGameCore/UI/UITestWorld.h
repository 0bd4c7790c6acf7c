#pragma once
// An engine with the UI content of tests/ScriptsGameCore/UI/data built by the content build tool
// and loaded (the manager's template, the preset and a few view templates), plus a set of assets
// in memory for templates whose load a test holds or delays.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "RecordingView.h"
#include "ScriptsGameCore/UI/RuntimeViewHandle.h"
#include "ScriptsGameCore/UI/UIManager.h"
#include "engine/content/Content.h"
#include "engine/content/MemoryAssets.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/ObjectDocument.h"
#include "engine/input/Key.h"
#include "engine/input/Keyboard.h"
#include "engine/json/FileIo.h"
#include "engine/json/Json.h"
#include "engine/ui/UiComponentTypes.h"
#include "tests/support/LogRecorder.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestEngineOptions.h"
#include "tools/ContentBuilder.h"
#include "tools/ContentDescription.h"

namespace GameCore::testing {

inline constexpr float kFrame = 1.0f / 60;

inline std::filesystem::path DataDir() { return GC_UI_TEST_DATA; }

inline engine::json::Json ReadData(const std::string& file)
{
    return engine::json::Parse(engine::json::ReadFile(DataDir() / file), file);
}

class UITestWorld {
public:
    UITestWorld() : engine_(std::make_unique<engine::Engine>(gctest::TestEngineOptions(dir_.Path())))
    {
        engine::ui::RegisterUiComponentTypes();
        RecordingView::journal.clear();
        tools::BuildOptions options;
        options.packageDir = engine_->Options().streamingAssetsPath;
        tools::ContentBuilder::Build(tools::ContentDescription::Load(DataDir() / "ui_content.json"), options);
        auto init = engine::content::Content::InitializeAsync();
        init.WaitForCompletion();
        init.Release();
        memory = engine::content::MemoryAssets::Create("ui-test");
    }
    ~UITestWorld()
    {
        RecordingView::onOpenHook = nullptr;
        RecordingView::onCloseHook = nullptr;
        engine_.reset();
    }

    void Tick(int frames = 1, float dt = kFrame)
    {
        for (int i = 0; i < frames; ++i)
            engine_->Tick(dt);
    }
    // Ticks until `seconds` of time have passed.
    void Run(float seconds, float dt = kFrame)
    {
        for (float t = 0; t < seconds - dt / 2; t += dt)
            engine_->Tick(dt);
    }

    // The manager from its template, once its preset has loaded.
    UIManager& Manager()
    {
        engine::Ref<UIManager> manager = UIManager::Instance();
        for (int i = 0; i < 60 && !UIManager::IsInstanceReady(); ++i)
            Tick();
        EXPECT_TRUE(UIManager::IsInstanceReady());
        return *manager;
    }

    // A view opened by name once it exists.
    engine::Ref<RecordingView> Open(const std::string& name, UIViewBase::OpenArgs args = {})
    {
        auto record = Manager().OpenView(name, std::move(args));
        for (int i = 0; i < 30 && record && !record->view() && !record->isFailedToCreateView() && !record->isDisposed(); ++i)
            Tick();
        return record ? record->view().Cast<RecordingView>() : nullptr;
    }

    // One press of Escape, taken by the input step of the next frame.
    void PressEscape()
    {
        engine::input::Keyboard::Press(engine::input::Key::Escape);
        Tick(2);
    }

    gctest::TempDir dir_;
    std::unique_ptr<engine::Engine> engine_;
    std::shared_ptr<engine::content::MemoryAssets> memory;
};

// Open arguments; a braced list of values does not compile with engine::Value under g++ 12.
template<class... T> UIViewBase::OpenArgs Args(T... values)
{
    UIViewBase::OpenArgs args;
    (args.emplace_back(values), ...);
    return args;
}

inline std::vector<std::string> Journal() { return RecordingView::journal; }
inline void ClearJournal() { RecordingView::journal.clear(); }

} // namespace GameCore::testing
