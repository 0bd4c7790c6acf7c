#pragma once
// The patch screen: it turns PatchManager's eight events into the status line, the progress bar,
// the version text and the prompts of its dialog, passes the player's answers back to the flow,
// and at the end hands control to the downloaded game by loading and instantiating the game's
// initializer template. A scene object of the launch scene whose references (dialog, support form,
// toast view, logo) are set in the scene; only the dialog is required, by every prompt.
//
// Each prompt takes one answer: its first click disarms all of its buttons, so a double click
// cannot start the download twice, nor a cancel restore the catalog under a running download.
// (The forced-update dialog is the exception: every press opens the store page again.) Opening
// the support form over a prompt hides the prompt and shows it again once the form is closed; the
// announcement's wait goes on meanwhile, so the flow waits for the player's answer.
//
// The menu follows the launch scene's PatchManager (it creates none when the scene has none).
//
// The hand-over waits while the support form is open, then loads the initializer; only once that
// has loaded and been instantiated is the screen's input (its event system) removed. A load that
// fails is logged as an exception and the dialog offers to quit.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Scripts/Manager/EPatchingStatus.h"
#include "ScriptsGameCore/UI/UIViewBase.h"
#include "engine/async/Task.h"
#include "engine/content/AsyncOperationHandle.h"
#include "engine/core/Connection.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/localization/LocalizedString.h"

namespace engine {
template<class T> class MethodTable;
namespace ui {
class Image;
}
} // namespace engine

namespace GameCore {

class FlyWordView;
class PatchPopDialog;
class SupportView;

class PatchMenu : public UIViewBase {
public:
    static constexpr const char* kStringTable = "PatchStringTable";
    static constexpr const char* kGameInitializerAddress = "Assets/Art/scene/main/prefab/game_initializer.prefab";
    // The hand-over's test interval while the support form is open, in seconds of game time.
    static constexpr float kSupportPollSeconds = 0.5f;

    // Authored in the scene.
    engine::Ref<PatchPopDialog> _patchPopDialog;
    engine::Ref<SupportView> _supportView;
    engine::Ref<FlyWordView> _flyWordView;
    engine::Ref<engine::ui::Image> _imageLogo;

    // Bound to controls of the screen.
    void OpenSupport();
    void OpenUrl(const std::string& url);
    void OnLogoLocalized();

    // Releases the initializer's template.
    void OnClose() override;

    // The handlers of PatchManager's events (public so the flow's guarded call can name them).
    void OnPatchComplete(bool success, const std::optional<std::string>& error, bool needReboot);
    void OnPatchStateChanged(EPatchingStatus status);
    void OnPromptDownload(std::int64_t totalSize);
    void OnPromptDownloadInterrupted();
    void OnDownloadProgress(float downloadedBytes, float totalBytes, float downloadPercent);
    void OnPromptForceUpdate(const std::optional<std::string>& announcement);
    void OnGameVersionChanged(const std::string& version);
    engine::Task<void> OnShowAnnouncement(std::string announcement);

    // The store page of the platform the game runs on (a deployment setting per platform).
    static std::string StoreUrlForRunningPlatform();

    static void RegisterFields(engine::FieldTable<PatchMenu>& table);
    // What the screen's controls call: OpenSupport, OpenUrl, OnLogoLocalized.
    static void RegisterMethods(engine::MethodTable<PatchMenu>& table);

protected:
    void Awake() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend struct PatchMenuTestPeer;

    void StartDownload();
    void CancelDownload();
    void GotoAppMarket();
    void QuitGame();
    void ShowFlyWord(const std::string& word);
    void OnStatusChanged(const std::string& value);
    void Subscribe();
    void Unsubscribe();
    void ReleaseInitializer();

    engine::Task<void> EnterGame();
    engine::Task<void> ShowPromptAfterSupport();
    static engine::Task<void> WaitForAnnouncement(engine::Ref<PatchMenu> self, engine::Ref<PatchPopDialog> dialog);

    std::unique_ptr<engine::localization::LocalizedString> _tips;
    engine::Connection _tipsChanged;
    std::vector<engine::Connection> _patchEvents;
    engine::content::AsyncOperationHandle<engine::GameObject> _initializerHandle;
    // The download step's analytics timer has been started for the current download run.
    bool _downloadTimerStarted = false;
    int _downloadTimerStarts = 0;
    // The prompt was hidden for the support form and is to be shown again when the form closes.
    bool _promptSuspended = false;
};

} // namespace GameCore
