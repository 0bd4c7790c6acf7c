#pragma once
// The patch screen's single dialog: notices with up to two buttons, and announcements with one. It
// is a scene object of the launch scene, never opened through the UI manager: showing activates its
// object, closing (the view base's Close) plays the exit clip and deactivates it.
//
// Its open and close animations are serialised through one cancellation source: each new one
// cancels the one that runs, so a prompt shown during a close keeps the dialog on screen with the
// new content (the cancelled close calls no end callback), and a close during an open stops the
// enter clip. An animation also ends when the dialog's object is deactivated or destroyed meanwhile;
// a destroyed dialog is never touched again.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ScriptsGameCore/UI/UIViewBase.h"
#include "engine/async/CancellationTokenSource.h"
#include "engine/async/Task.h"
#include "engine/core/Ref.h"
#include "engine/core/Value.h"

namespace GameCore {

class PatchPopDialog : public UIViewBase {
public:
    // A button's callback; it receives the dialog.
    using Action = std::function<void(PatchPopDialog&)>;

    // A notice: `message` is an entry key of "PatchStringTable" formatted with `args`; the button
    // texts are entry keys. A missing callback hides its button.
    void ShowMessage(const std::string& message, const std::string& confirmText, Action confirmAction,
        const std::string& cancelText, Action cancelAction, const std::vector<engine::Value>& args = {});
    // The announcement layout: the raw text (no table lookup) and one button.
    void ShowAnnouncement(const std::string& announcement, const std::string& confirmText, Action confirmAction);

    // Fire and forget: the enter clip on unscaled time.
    void PlayOpenAnim() override;
    // The exit clip, then the object is deactivated and endCallback called. Cancelled by a later
    // animation: the dialog stays active and endCallback is not called. Never throws.
    engine::Task<void> CloseWithAnim(std::function<void()> endCallback = {}) override;

    // The dialog shows a prompt that is not closing.
    bool IsShowingPrompt() const;

    static void RegisterFields(engine::FieldTable<PatchPopDialog>& table);

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    using SourcePtr = std::shared_ptr<engine::CancellationTokenSource>;

    // Cancels the running animation and makes the source of the next one.
    SourcePtr BeginAnimation();
    // Only the animation that stored a source clears it.
    void EndAnimation(const SourcePtr& source);
    void ShowButton(const char* textKey, const char* showKey, const char* buttonKey, const std::string& text,
        Action action);

    static engine::Task<void> RunOpenAnim(engine::Ref<PatchPopDialog> self, SourcePtr source);
    static engine::Task<void> RunCloseAnim(
        engine::Ref<PatchPopDialog> self, SourcePtr source, std::function<void()> endCallback);

    SourcePtr _popAnimCts;
    bool _isClosing = false;
};

} // namespace GameCore
