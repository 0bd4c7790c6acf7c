#pragma once
// Wires the start-up patch flow of the launch scene to the terminal presenter until the patch
// screen exists: the status, version and download progress become status and progress lines,
// the download, interruption, forced-update and announcement prompts are asked in the terminal
// and answered back to the flow, and the completion ends the launcher's run.
//
// It holds the flow's component through an engine::Ref and its subscriptions as Connections, so
// an answer typed after the flow has gone reaches nothing, and the presenter may outlive the
// engine.
#include <string>
#include <vector>

#include "Scripts/Manager/PatchManager.h"
#include "engine/async/Task.h"
#include "engine/core/Connection.h"
#include "engine/core/Ref.h"

namespace launcher {

class Launcher;

class PatchFlowPresenter {
public:
    // Subscribes to the PatchManager of the loaded launch scene; a scene without one ends the run
    // as a failure.
    void Attach(Launcher& launcher);

private:
    void OnStatus(GameCore::EPatchingStatus status);
    void OnPromptDownload(std::int64_t totalBytes);
    void OnPromptDownloadInterrupted();
    void OnPromptForceUpdate(const std::optional<std::string>& announcement);
    engine::Task<void> ShowAnnouncement(std::string announcement);
    void AnswerDownload(int choice);

    Launcher* _launcher = nullptr;
    engine::Ref<GameCore::PatchManager> _flow;
    bool _downloadCancelled = false;
    std::vector<engine::Connection> _connections;
    bool _announcementAnswered = false;
};

} // namespace launcher
