/*
 * Connects the scene's PatchManager to the terminal: its events become status lines, progress and
 * prompts, and the answers go back to it as calls. Attach makes the connections and has to run
 * once the scene is loaded, since it looks the manager up there. A download prompt is answered
 * through a callback, while an announcement is a coroutine that waits across frames. The
 * completion event ends the run through Launcher::Finish.
 */
#include "apps/launcher/PatchFlowPresenter.h"

#include "apps/launcher/Launcher.h"
#include "apps/launcher/ProgressFormat.h"
#include "engine/async/Awaiters.h"
#include "engine/core/Application.h"

namespace launcher {

using GameCore::EPatchingStatus;
using GameCore::PatchManager;

void PatchFlowPresenter::Attach(Launcher& launcher)
{
    _launcher = &launcher;
    _flow = PatchManager::TryGetInstance(true);
    // Without a manager no completion event could ever arrive, so the run is ended here as a
    // failure instead of ticking on without end.
    if (!_flow) {
        launcher.Finish({false, "the launch scene has no GameCore.PatchManager", false});
        return;
    }
    PatchManager& flow = *_flow;
    // The handlers capture `this` and reach the launcher through a plain pointer, so both have to
    // outlive the connections.
    _connections.push_back(
        flow.OnPatchingStateChanged.Connect([this](EPatchingStatus status) { OnStatus(status); }, "OnStatus"));
    _connections.push_back(flow.OnGameVersionChanged.Connect(
        [this](const std::string& version) { _launcher->Presenter().Status("Version " + version); },
        "OnGameVersionChanged"));
    _connections.push_back(flow.OnDownloadProgress.Connect(
        [this](float downloaded, float total, float) {
            // The first frames of a download know neither count yet: nothing worth a line.
            if (downloaded <= 0 && total <= 0) {
                return;
            }
            // The counts arrive as floats and are cut to whole numbers for the presenter.
            _launcher->Presenter().Progress(static_cast<std::int64_t>(downloaded), static_cast<std::int64_t>(total));
        },
        "OnDownloadProgress"));
    _connections.push_back(flow.OnPromptDownload.Connect(
        [this](std::int64_t totalBytes) { OnPromptDownload(totalBytes); }, "OnPromptDownload"));
    _connections.push_back(flow.OnPromptDownloadInterrupted.Connect(
        [this] { OnPromptDownloadInterrupted(); }, "OnPromptDownloadInterrupted"));
    _connections.push_back(flow.OnPromptForceUpdate.Connect(
        [this](const std::optional<std::string>& text) { OnPromptForceUpdate(text); }, "OnPromptForceUpdate"));
    // The handler returns the task itself, so the side that raises the event can await the
    // player's answer.
    _connections.push_back(flow.OnShowAnnouncement.Connect(
        [this](std::string text) { return ShowAnnouncement(std::move(text)); }, "ShowAnnouncement"));
    _connections.push_back(flow.OnPatchComplete.Connect(
        [this](bool success, const std::optional<std::string>& error, bool needReboot) {
            // A missing error text becomes an empty one.
            _launcher->Finish({success, error.value_or(""), needReboot});
        },
        "OnPatchComplete"));
}

void PatchFlowPresenter::OnStatus(EPatchingStatus status)
{
    switch (status) {
    case EPatchingStatus::Initializing:
        _launcher->Presenter().Status("Initializing...");
        return;
    case EPatchingStatus::UpdatingCatalogs:
        _launcher->Presenter().Status("Checking for content updates...");
        return;
    case EPatchingStatus::UpdatingBundles:
        _launcher->Presenter().Status("Downloading content...");
        return;
    case EPatchingStatus::Completed:
        // After a cancelled download the content is not up to date; the player should know.
        _launcher->Presenter().Status(_downloadCancelled
                ? "Download cancelled: starting with the content already on this device."
                : "Content is up to date.");
        return;
    }
}

void PatchFlowPresenter::OnPromptDownload(std::int64_t totalBytes)
{
    // The order of the buttons matters: AnswerDownload takes index 0 as consent, so the accepting
    // choice has to stay first, here and in the prompt for an interrupted download.
    _launcher->Presenter().Prompt(
        "Download " + FormatBytes(totalBytes) + " of new content?", {"Download", "Cancel"},
        [this](int choice) { AnswerDownload(choice); }, 1);
}

void PatchFlowPresenter::OnPromptDownloadInterrupted()
{
    _launcher->Presenter().Prompt(
        "The download was interrupted.", {"Retry", "Cancel"}, [this](int choice) { AnswerDownload(choice); }, 1);
}

// Choice 0 downloads (or retries), any other cancels; a flow that is gone hears nothing.
void PatchFlowPresenter::AnswerDownload(int choice)
{
    if (!_flow) {
        return;
    }
    // Set before the flow is called, so a Completed status raised during that call already picks
    // the right text. Each answer sets it anew: Retry after an interruption makes it false, and
    // the flow then ends with "Content is up to date."
    _downloadCancelled = choice != 0;
    if (choice == 0) {
        _flow->StartDownload();
    } else {
        _flow->CancelDownload();
    }
}

void PatchFlowPresenter::OnPromptForceUpdate(const std::optional<std::string>& announcement)
{
    // The server's text is optional, and the prompt below is shown with or without it.
    if (announcement && !announcement->empty()) {
        _launcher->Presenter().Status(*announcement);
    }
    // The run ends here whatever is chosen: this build may not run the server's content.
    _launcher->Presenter().Prompt(
        "An application update is required.", {"Quit"}, [](int) { engine::Application::Quit(); }, 0);
}

engine::Task<void> PatchFlowPresenter::ShowAnnouncement(std::string announcement)
{
    // Cleared before the prompt is shown. The flag is shared by all announcements, so one left
    // true by an earlier answer would end the wait at once, and clearing it later could lose an
    // answer given during Prompt.
    _announcementAnswered = false;
    _launcher->Presenter().Prompt(
        "Announcement: " + announcement, {"OK"}, [this](int) { _announcementAnswered = true; }, 0);
    // Gives control back on each pass, so frames keep running. The presenter is polled from a
    // frame hook, and blocking here would keep the awaited answer from arriving.
    while (!_announcementAnswered) {
        co_await engine::NextFrame();
    }
}

} // namespace launcher
