/*
 * Drives the patch screen from PatchManager's events. Awake builds the status string and connects
 * the handlers; from then on each event either writes a view value or shows a prompt on the one
 * shared dialog, and the prompt's answer calls back into PatchManager or quits. Every new prompt
 * clears _promptSuspended, the flag by which OpenSupport, ShowPromptAfterSupport and
 * WaitForAnnouncement agree on whether a hidden dialog is still waiting for its answer. When the
 * flow completes without a reboot, EnterGame loads and instantiates the initializer, whose handle
 * is held until the menu closes or is destroyed.
 */
#include "Scripts/UI/PatchMenu.h"

#include <cmath>
#include <exception>
#include <functional>
#include <stdexcept>
#include <utility>

#include "Scripts/Manager/PatchManager.h"
#include "Scripts/UI/PatchPopDialog.h"
#include "ScriptsGameCore/Common/Configs.h"
#include "ScriptsGameCore/Platform/AnalyticsManager.h"
#include "ScriptsGameCore/Support/SupportView.h"
#include "ScriptsGameCore/Widgets/FlyWordView.h"
#include "engine/async/Awaiters.h"
#include "engine/async/Routine.h"
#include "engine/content/Content.h"
#include "engine/core/Application.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Delegate.h"
#include "engine/core/Log.h"
#include "engine/core/MethodTable.h"
#include "engine/core/Math.h"
#include "engine/core/Errors.h"
#include "engine/localization/LocalizationSettings.h"
#include "engine/localization/LocalizedStringDatabase.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"

GC_REGISTER_COMPONENT(GameCore::PatchMenu)

namespace GameCore {

namespace {

using Action = PatchPopDialog::Action;

// Bytes to MiB and KiB as the screen shows them: the count as a 32-bit float times the factor.
constexpr float kToMiB = 1.0f / 1048576.0f;
constexpr float kToKiB = 1.0f / 1024.0f;

// One answer per prompt: the first click of either button disarms both.
std::pair<Action, Action> OneAnswer(Action confirm, Action cancel)
{
    // The flag is on the heap because both returned closures share it and outlive this call.
    auto answered = std::make_shared<bool>(false);
    const auto once = [answered](Action action) -> Action {
        // An empty action stays empty instead of being wrapped: the dialog hides a button by
        // testing its action for emptiness, so a wrapper around nothing would show a dead button.
        if (!action)
            return {};
        return [answered, action = std::move(action)](PatchPopDialog& dialog) {
            if (*answered)
                return;
            *answered = true;
            // Runs after the flag is set, so a click raised from inside the action is already
            // ignored.
            action(dialog);
        };
    };
    return {once(std::move(confirm)), once(std::move(cancel))};
}

// A button's answer: optionally closes the dialog, then calls `method` on the menu, which is held
// weakly: a menu destroyed meanwhile is not called.
Action MenuAnswer(PatchMenu& menu, void (PatchMenu::*method)(), bool close)
{
    // Closing comes before the call: if the method raises a new prompt at once, that prompt opens
    // after this close and is not hidden by it.
    return [self = engine::Ref<PatchMenu>(&menu), method, close](PatchPopDialog& dialog) {
        if (close)
            dialog.Close();
        if (PatchMenu* alive = self.Get())
            (alive->*method)();
    };
}

float ArgumentAsFloat(const std::vector<engine::Value>& arguments, std::size_t index)
{
    // NaN stands for a missing or non-float argument. Comparisons with it are false, so it does
    // not pass for a byte count and the text gets refreshed.
    if (index >= arguments.size() || !arguments[index].Is<float>())
        return std::nanf("");
    return arguments[index].AsFloat();
}

} // namespace

void PatchMenu::RegisterFields(engine::FieldTable<PatchMenu>& table)
{
    table.Inherit<UIViewBase>();
    table.Field("_patchPopDialog", &PatchMenu::_patchPopDialog)
        .Field("_supportView", &PatchMenu::_supportView)
        .Field("_flyWordView", &PatchMenu::_flyWordView)
        .Field("_imageLogo", &PatchMenu::_imageLogo);
}

void PatchMenu::RegisterMethods(engine::MethodTable<PatchMenu>& table)
{
    table.Method("OpenSupport", &PatchMenu::OpenSupport)
        .Method("OpenUrl", &PatchMenu::OpenUrl)
        .Method("OnLogoLocalized", &PatchMenu::OnLogoLocalized);
}

void PatchMenu::Awake()
{
    UIViewBase::Awake();
    // The binder has to exist before Subscribe, because a connected handler may write view values
    // as soon as it is called.
    NewBinder();
    // The logo stays fully transparent until OnLogoLocalized turns it opaque white, so the picture
    // set in the scene is not seen before the localized one.
    if (_imageLogo)
        _imageLogo->SetColor({0, 0, 0, 0});
    // Created before Subscribe: OnPatchStateChanged and OnDownloadProgress use _tips without
    // testing it.
    _tips = std::make_unique<engine::localization::LocalizedString>();
    _tipsChanged = _tips->StringChanged().Connect(
        engine::Delegate<void(const std::string&)>::Bind(this, &PatchMenu::OnStatusChanged));
    Subscribe();
    Set("progress", 0.0f);
}

void PatchMenu::Subscribe()
{
    engine::Ref<PatchManager> manager = Singleton<PatchManager>::TryGetInstance(true);
    if (!manager) {
        engine::Log::Warning("PatchMenu: the scene has no PatchManager; the screen shows no patch flow");
        return;
    }
    using engine::Delegate;
    // The connections are kept together so that Unsubscribe can end them all by clearing the
    // vector. A handler added here needs no further clean-up as long as its connection is stored
    // too.
    _patchEvents.push_back(manager->OnPatchComplete.Connect(
        Delegate<void(bool, const std::optional<std::string>&, bool)>::Bind(this, &PatchMenu::OnPatchComplete),
        "OnPatchComplete"));
    _patchEvents.push_back(manager->OnPatchingStateChanged.Connect(
        Delegate<void(EPatchingStatus)>::Bind(this, &PatchMenu::OnPatchStateChanged), "OnPatchStateChanged"));
    _patchEvents.push_back(manager->OnPromptDownload.Connect(
        Delegate<void(std::int64_t)>::Bind(this, &PatchMenu::OnPromptDownload), "OnPromptDownload"));
    _patchEvents.push_back(manager->OnPromptDownloadInterrupted.Connect(
        Delegate<void()>::Bind(this, &PatchMenu::OnPromptDownloadInterrupted), "OnPromptDownloadInterrupted"));
    _patchEvents.push_back(manager->OnDownloadProgress.Connect(
        Delegate<void(float, float, float)>::Bind(this, &PatchMenu::OnDownloadProgress), "OnDownloadProgress"));
    _patchEvents.push_back(manager->OnPromptForceUpdate.Connect(
        Delegate<void(const std::optional<std::string>&)>::Bind(this, &PatchMenu::OnPromptForceUpdate),
        "OnPromptForceUpdate"));
    _patchEvents.push_back(manager->OnGameVersionChanged.Connect(
        Delegate<void(const std::string&)>::Bind(this, &PatchMenu::OnGameVersionChanged), "OnGameVersionChanged"));
    // Unlike the other handlers this one returns a task, which lets the flow wait until the player
    // has dismissed the announcement.
    _patchEvents.push_back(manager->OnShowAnnouncement.Connect(
        Delegate<engine::Task<void>(std::string)>::Bind(this, &PatchMenu::OnShowAnnouncement), "OnShowAnnouncement"));
}

void PatchMenu::Unsubscribe() { _patchEvents.clear(); }

void PatchMenu::OnDisable()
{
    UIViewBase::OnDisable();
    // The handlers go before _tips does, so no later event can reach a status string that is gone.
    Unsubscribe();
    // A repeated disable finds the string already dropped and has nothing more to release.
    if (!_tips)
        return;
    _tipsChanged.Disconnect();
    // The name is a reference into _tips, so the table must be released before _tips is reset. An
    // empty name means no status has been shown yet and no table is to be released.
    const std::string& table = _tips->TableReference().name;
    if (!table.empty())
        engine::localization::LocalizationSettings::StringDatabase().ReleaseTable(table);
    _tips.reset();
}

void PatchMenu::OnDestroy()
{
    UIViewBase::OnDestroy();
    ReleaseInitializer();
}

// ----- status, progress, version ----------------------------------------------------------

void PatchMenu::OnPatchStateChanged(EPatchingStatus status)
{
    // Only the reference is set here; the translated text comes back through StringChanged to
    // OnStatusChanged, which writes it to the view.
    switch (status) {
    case EPatchingStatus::Initializing:
        _tips->SetReference(kStringTable, "STR_INITIALIZING");
        return;
    case EPatchingStatus::UpdatingCatalogs:
        _tips->SetReference(kStringTable, "STR_UPDATING_CATALOGS");
        return;
    case EPatchingStatus::UpdatingBundles:
        // Lets the next progress event start the analytics timer again for this run.
        _downloadTimerStarted = false;
        // Two zeros are in place before the reference changes, so the text can be formatted before
        // the first progress event brings real sizes.
        _tips->Arguments = {engine::Value(0.0f), engine::Value(0.0f)};
        _tips->SetReference(kStringTable, "STR_UPDATING_BUNDLES");
        return;
    case EPatchingStatus::Completed:
        _tips->SetReference(kStringTable, "STR_UPDATE_COMPLETED");
        // Fills the bar whatever the last progress event said, for example when nothing had to be
        // downloaded.
        Set("progress", 1.0f);
        return;
    }
    // Each case above returns, so only a value outside the four states gets here. A new state
    // needs its own case or its event throws.
    throw std::out_of_range("status " + std::to_string(static_cast<int>(status)) + " is no EPatchingStatus");
}

void PatchMenu::OnStatusChanged(const std::string& value) { SetVariable("status", "0", value); }

void PatchMenu::OnDownloadProgress(float downloadedBytes, float totalBytes, float downloadPercent)
{
    // Once per download run: restarting it on every event would time one frame.
    if (!_downloadTimerStarted) {
        _downloadTimerStarted = true;
        ++_downloadTimerStarts;
        if (engine::Ref<AnalyticsManager> analytics = Singleton<AnalyticsManager>::Instance())
            analytics->TimeStart();
    }
    // With 5242880 of 10485760 bytes done, the two values are 5 and 10 MiB.
    const float downloaded = downloadedBytes * kToMiB;
    const float total = totalBytes * kToMiB;
    // When neither size has changed noticeably since the last event, only the bar moves and the
    // text is not formatted again.
    if (engine::Approximately(ArgumentAsFloat(_tips->Arguments, 0), downloaded)
        && engine::Approximately(ArgumentAsFloat(_tips->Arguments, 1), total)) {
        Set("progress", downloadPercent);
        return;
    }
    // Makes both slots exist before they are written, even if no bundle status has set the
    // arguments yet.
    _tips->Arguments.resize(2);
    _tips->Arguments[0] = engine::Value(downloaded);
    _tips->Arguments[1] = engine::Value(total);
    // Writing into the argument list does not tell the string anything, so the refresh has to be
    // asked for.
    _tips->RefreshString();
    Set("progress", downloadPercent);
}

void PatchMenu::OnGameVersionChanged(const std::string& version) { Set("version", version); }

// ----- prompts ----------------------------------------------------------------------------

void PatchMenu::OnPromptDownload(std::int64_t totalSize)
{
    // The comparison is strict: a size equal to the limit is shown in MiB. As an example of the
    // scale, 524288 bytes give 512 in KiB and 0.5 in MiB; the message key must match the chosen
    // unit.
    const bool small = totalSize < PatchManager::kMinimalDownloadSize;
    const float value = static_cast<float>(totalSize) * (small ? kToKiB : kToMiB);
    auto [confirm, cancel] = OneAnswer(
        MenuAnswer(*this, &PatchMenu::StartDownload, true), MenuAnswer(*this, &PatchMenu::CancelDownload, true));
    // This prompt takes the dialog over, so one hidden earlier for the support form must not be
    // brought back over it.
    _promptSuspended = false;
    _patchPopDialog->ShowMessage(small ? "STR_DOWNLOAD_SIZE_S" : "STR_DOWNLOAD_SIZE", "STR_CONFIRM_DOWNLOAD",
        std::move(confirm), "STR_CANCEL_DOWNLOAD", std::move(cancel), {engine::Value(value)});
}

void PatchMenu::OnPromptDownloadInterrupted()
{
    // Retry takes the same path as the first confirmation, StartDownload, and so starts a fresh
    // timing run as well.
    auto [confirm, cancel] = OneAnswer(
        MenuAnswer(*this, &PatchMenu::StartDownload, true), MenuAnswer(*this, &PatchMenu::CancelDownload, true));
    _promptSuspended = false;
    _patchPopDialog->ShowMessage(
        "STR_DOWNLOAD_INTERRUPTED", "STR_RETRY", std::move(confirm), "STR_CANCEL_DOWNLOAD", std::move(cancel));
}

void PatchMenu::OnPromptForceUpdate(const std::optional<std::string>& announcement)
{
    // The flow has ended; the dialog stays and every press opens the store page again.
    Action confirm = MenuAnswer(*this, &PatchMenu::GotoAppMarket, false);
    _promptSuspended = false;
    // Missing and empty text are treated alike: the standard message is shown in place of a blank
    // announcement. Neither form has a cancel button.
    if (!announcement || announcement->empty()) {
        _patchPopDialog->ShowMessage("STR_FORCE_UPDATE", "STR_CONFIRM_DOWNLOAD", std::move(confirm), "", nullptr);
        return;
    }
    _patchPopDialog->ShowAnnouncement(*announcement, "STR_CONFIRM_DOWNLOAD", std::move(confirm));
}

engine::Task<void> PatchMenu::OnShowAnnouncement(std::string announcement)
{
    // This is a plain function, not a coroutine: the dialog is already active when the wait first
    // tests it, and a missing dialog throws straight at the caller.
    engine::Ref<PatchPopDialog> dialog = _patchPopDialog;
    if (!dialog)
        throw engine::NullReferenceError("PatchMenu: the announcement needs its dialog");
    // The answer only closes the dialog; the wait notices the dialog going inactive and thereby
    // ends.
    auto [confirm, unused] = OneAnswer([](PatchPopDialog& shown) { shown.Close(); }, nullptr);
    _promptSuspended = false;
    dialog->ShowAnnouncement(announcement, "STR_PATCH_CONFIRM", std::move(confirm));
    // The waiting coroutine is static and gets references by value, so it can notice that the menu
    // or the dialog was destroyed instead of using a dangling pointer.
    return WaitForAnnouncement(engine::Ref<PatchMenu>(this), dialog);
}

engine::Task<void> PatchMenu::WaitForAnnouncement(engine::Ref<PatchMenu> self, engine::Ref<PatchPopDialog> dialog)
{
    // Hidden for the support form is no answer: the announcement comes back when the form closes.
    auto hidden = [self, dialog] {
        return !dialog || !self || (!dialog->GetGameObject()->ActiveSelf() && !self->_promptSuspended);
    };
    co_await engine::WaitUntil(hidden);
}

void PatchMenu::OnPatchComplete(bool success, const std::optional<std::string>& error, bool needReboot)
{
    (void)error; // not shown to the player
    // Without a reboot the game is entered whatever the success value is; that value only picks
    // the message of the reboot prompt.
    if (!needReboot) {
        engine::StartRoutine(*this, EnterGame());
        return;
    }
    auto [confirm, unused] = OneAnswer(MenuAnswer(*this, &PatchMenu::QuitGame, true), nullptr);
    _promptSuspended = false;
    _patchPopDialog->ShowMessage(
        success ? "STR_PATCH_SUCCESS_AND_QUIT" : "STR_PATCH_FAIL_AND_QUIT", "STR_QUIT_GAME", std::move(confirm), "", nullptr);
}

// ----- support, links, quitting ---------------------------------------------------------------

void PatchMenu::OpenSupport()
{
    if (_supportView) {
        _supportView->GetGameObject()->SetActive(true);
        engine::Ref<PatchMenu> self(this);
        SupportView::FlyWordAction showFlyWord = [self](const std::string& word) {
            if (self)
                self->ShowFlyWord(word);
        };
        _supportView->OnOpen({engine::Value(), engine::Value::FromAny(std::move(showFlyWord))});
    }
    if (!_patchPopDialog)
        return;
    // Must be read before the dialog is deactivated, since it depends on the active state. A
    // dialog that is already closing counts as answered and is not brought back.
    const bool showingPrompt = _patchPopDialog->IsShowingPrompt();
    _patchPopDialog->GetGameObject()->SetActive(false);
    // If a prompt is already suspended, its routine is waiting for the form, so no second one is
    // started for it.
    if (showingPrompt && _supportView && !_promptSuspended) {
        _promptSuspended = true;
        engine::StartRoutine(*this, ShowPromptAfterSupport());
    }
}

engine::Task<void> PatchMenu::ShowPromptAfterSupport()
{
    engine::Ref<SupportView> support = _supportView;
    auto closed = [support] { return !support || !support->GetGameObject()->ActiveSelf(); };
    // A destroyed support form counts as closed, otherwise the prompt would stay hidden for good.
    co_await engine::WaitUntil(closed);
    // A prompt shown meanwhile has taken the dialog over.
    if (!_promptSuspended || !_patchPopDialog)
        co_return;
    // No await stands between clearing the flag and activating the dialog, so WaitForAnnouncement
    // cannot mistake the gap for an answer. The prompt's texts and buttons are still set, as only
    // the active state was switched.
    _promptSuspended = false;
    _patchPopDialog->GetGameObject()->SetActive(true);
    _patchPopDialog->PlayOpenAnim();
}

void PatchMenu::OpenUrl(const std::string& url) { engine::Application::OpenURL(url); }

void PatchMenu::OnLogoLocalized()
{
    if (_imageLogo)
        _imageLogo->SetColor({1, 1, 1, 1});
}

void PatchMenu::StartDownload()
{
    // Retrying an interrupted download comes through here too, so its time is measured from its
    // own first progress event.
    _downloadTimerStarted = false;
    if (engine::Ref<PatchManager> manager = Singleton<PatchManager>::TryGetInstance(true))
        manager->StartDownload();
}

void PatchMenu::CancelDownload()
{
    if (engine::Ref<PatchManager> manager = Singleton<PatchManager>::TryGetInstance(true))
        manager->CancelDownload();
}

std::string PatchMenu::StoreUrlForRunningPlatform()
{
    switch (engine::Application::Platform()) {
    case engine::RuntimePlatform::Android:
        return Configs::DOWNLOAD_APP_URL_ANDROID();
    case engine::RuntimePlatform::IPhonePlayer:
        return Configs::DOWNLOAD_APP_URL_IOS();
    // Every platform other than the two mobile ones shares the desktop page.
    default:
        return Configs::DOWNLOAD_APP_URL_DESKTOP();
    }
}

void PatchMenu::GotoAppMarket()
{
    const std::string url = StoreUrlForRunningPlatform();
    // With no address set there is nothing to open; the forced-update dialog stays, as its button
    // does not close it.
    if (url.empty()) {
        engine::Log::Warning(std::string("PatchMenu: no store page is set for ")
            + engine::Application::RuntimePlatformName());
        return;
    }
    engine::Application::OpenURL(url);
}

void PatchMenu::QuitGame() { engine::Application::Quit(); }

void PatchMenu::ShowFlyWord(const std::string& word)
{
    if (!_flyWordView)
        return;
    _flyWordView->GetGameObject()->SetActive(true);
    _flyWordView->ShowFlyWord(word);
}

// ----- hand-over ----------------------------------------------------------------------------

engine::Task<void> PatchMenu::EnterGame()
{
    engine::Log::Info("EnterGame");
    // The form is tested every half second: closed 0.1 seconds after a test, it is noticed about
    // 0.4 seconds later.
    while (_supportView && _supportView->GetGameObject()->ActiveSelf())
        co_await engine::WaitForSeconds(kSupportPollSeconds);
    Set("show_support", false);

    // Drops the handle of an earlier hand-over before it is overwritten and could no longer be
    // released.
    ReleaseInitializer();
    _initializerHandle = engine::content::Content::LoadAssetAsync<engine::GameObject>(kGameInitializerAddress);
    co_await _initializerHandle;

    engine::Ref<engine::GameObject> initializer;
    std::exception_ptr failure;
    if (_initializerHandle.Status() == engine::content::AsyncOperationStatus::Succeeded)
        initializer = _initializerHandle.Result();
    // Covers both a failed load and one that succeeded without an object; the latter may carry no
    // exception, so one naming the address is made.
    if (!initializer) {
        failure = _initializerHandle.OperationException();
        if (!failure)
            failure = std::make_exception_ptr(engine::TracedError(std::string("EnterGame: the game initializer \"")
                + kGameInitializerAddress + "\" gave no object"));
    } else {
        // The screen's input goes only once the game is there to take over.
        engine::Ref<engine::ui::EventSystem> screenInput = engine::ui::EventSystem::Current();
        // The current event system was fetched before this step, so it is the screen's own even if
        // the new object brings another.
        try {
            engine::Instantiate(*initializer);
        } catch (...) {
            failure = std::current_exception();
        }
        // After a failure the input stays, because the player still has to press the quit button.
        if (!failure && screenInput) {
            // Disabled first, so it takes no more input even if the destruction is carried out
            // later.
            screenInput->SetEnabled(false);
            engine::Object::Destroy(screenInput->GetGameObject().Get());
        }
    }
    if (!failure)
        co_return;

    engine::Log::Exception(failure);
    // Without a dialog the log entry is all that reports the failure.
    if (!_patchPopDialog)
        co_return;
    auto [quit, unused] = OneAnswer(MenuAnswer(*this, &PatchMenu::QuitGame, true), nullptr);
    _promptSuspended = false;
    _patchPopDialog->ShowMessage("STR_ENTER_GAME_FAILED", "STR_QUIT_GAME", std::move(quit), "", nullptr);
}

void PatchMenu::OnClose() { ReleaseInitializer(); }

void PatchMenu::ReleaseInitializer()
{
    if (_initializerHandle.IsValid())
        engine::content::Content::Release(_initializerHandle);
    // Emptying the handle makes repeated calls harmless: EnterGame, OnClose and OnDestroy all come
    // here, and each load is released once.
    _initializerHandle = {};
}

} // namespace GameCore
