/*
 * Presents either a notice with up to two buttons or an announcement with one, then plays the
 * opening animation. Opening and closing share one cancellation source: starting either cancels
 * the one still running, and each coroutine on ending clears the source only if it is still its
 * own. _isClosing is set from the start of a close until the dialog is hidden or opened again, so
 * callers can tell a live prompt from one already answered.
 */
#include "Scripts/UI/PatchPopDialog.h"

#include <exception>
#include <utility>

#include "engine/animation/AnimationPlayer.h"
#include "engine/async/Awaiters.h"
#include "engine/async/FireAndForget.h"
#include "engine/async/OperationCanceledError.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/localization/LocalizationSettings.h"
#include "engine/localization/LocalizedStringDatabase.h"

GC_REGISTER_COMPONENT(GameCore::PatchPopDialog)

namespace GameCore {

namespace {

constexpr const char* kStringTable = "PatchStringTable";

using engine::animation::AnimationPlayer;

// The dialog must be alive here; the result may be null when its object has no player.
engine::Ref<AnimationPlayer> PlayerOf(const engine::Ref<PatchPopDialog>& dialog)
{
    return dialog->GetGameObject()->GetComponent<AnimationPlayer>();
}

} // namespace

void PatchPopDialog::RegisterFields(engine::FieldTable<PatchPopDialog>& table) { table.Inherit<UIViewBase>(); }

void PatchPopDialog::Awake()
{
    UIViewBase::Awake();
    NewBinder();
}

void PatchPopDialog::OnDestroy()
{
    UIViewBase::OnDestroy();
    // Dropped without cancelling: the animation that holds it sees the destroyed dialog and ends.
    _popAnimCts.reset();
}

// During the closing animation the object is still active, though its prompt has been answered.
bool PatchPopDialog::IsShowingPrompt() const { return GetGameObject()->ActiveSelf() && !_isClosing; }

void PatchPopDialog::ShowButton(
    const char* textKey, const char* showKey, const char* buttonKey, const std::string& text, Action action)
{
    // No action means no button: it is hidden, and its text and binding are left as they were.
    if (!action) {
        Set(showKey, false);
        return;
    }
    Set(textKey, text);
    Set(showKey, true);
    engine::Ref<PatchPopDialog> self(this);
    // The button keeps its own copy of the action but holds the dialog weakly, so a late press on
    // a destroyed dialog does nothing.
    BindButton(buttonKey, [self, action = std::move(action)] {
        if (self)
            action(*self.Get());
    });
}

void PatchPopDialog::ShowMessage(const std::string& message, const std::string& confirmText, Action confirmAction,
    const std::string& cancelText, Action cancelAction, const std::vector<engine::Value>& args)
{
    GetGameObject()->SetActive(true);
    Set("showNotice", true);
    Set("showAnnouncement", false);
    // The message is looked up here because it takes arguments; the title and button texts are
    // handed to the view as given.
    const std::string text
        = engine::localization::LocalizationSettings::StringDatabase().GetLocalizedString(kStringTable, message, args);
    Set("title", "STR_NOTICE");
    SetVariable("message", "0", text);
    ShowButton("confirmText", "showConfirmButton", "btnConfirm", confirmText, std::move(confirmAction));
    ShowButton("cancelText", "showCancelButton", "btnCancel", cancelText, std::move(cancelAction));
    // Laid out after all texts are in and before the animation starts, so it plays on the final
    // size.
    InstantUpdateLayout();
    PlayOpenAnim();
}

void PatchPopDialog::ShowAnnouncement(const std::string& announcement, const std::string& confirmText, Action confirmAction)
{
    GetGameObject()->SetActive(true);
    Set("showNotice", false);
    Set("showAnnouncement", true);
    Set("title", "STR_ANNOUNCEMENT");
    // The announcement is shown as received, without a lookup in the string table.
    SetVariable("announcement", "0", announcement);
    Set("confirmText", confirmText);
    Set("showConfirmButton", true);
    Set("showCancelButton", false);
    engine::Ref<PatchPopDialog> self(this);
    // Unlike in ShowButton, the button is visible even without an action; pressing it then does
    // nothing.
    BindButton("btnConfirm", [self, action = std::move(confirmAction)] {
        if (self && action)
            action(*self.Get());
    });
    InstantUpdateLayout();
    PlayOpenAnim();
}

PatchPopDialog::SourcePtr PatchPopDialog::BeginAnimation()
{
    if (_popAnimCts)
        _popAnimCts->Cancel();
    _popAnimCts = std::make_shared<engine::CancellationTokenSource>();
    return _popAnimCts;
}

void PatchPopDialog::EndAnimation(const SourcePtr& source)
{
    // If a close has replaced an opening, the cancelled opening ends with its old source; the
    // comparison keeps it from clearing the close's source.
    if (_popAnimCts == source)
        _popAnimCts.reset();
}

void PatchPopDialog::PlayOpenAnim()
{
    _isClosing = false;
    // Needed even when no opening clip follows: a close still running would otherwise hide the
    // dialog that was just shown.
    if (_popAnimCts)
        _popAnimCts->Cancel();
    if (!enterAnimClip || customEnterAnim || !GetGameObject()->GetComponent<AnimationPlayer>())
        return;
    engine::FireAndForget(RunOpenAnim(engine::Ref<PatchPopDialog>(this), BeginAnimation()));
}

engine::Task<void> PatchPopDialog::RunOpenAnim(engine::Ref<PatchPopDialog> self, SourcePtr source)
{
    try {
        engine::Ref<AnimationPlayer> player = PlayerOf(self);
        // Unscaled time keeps the animation moving while game time is paused.
        player->SetUpdateMode(engine::animation::UpdateMode::UnscaledTime);
        auto state = player->Play(self->enterAnimClip, 0, engine::animation::FadeMode::FixedSpeed);
        // Applies the clip's first pose at once, so the dialog is not drawn in its resting pose
        // beforehand.
        player->Evaluate();
        // An inactive dialog also ends the wait, as when the support form hides it midway.
        auto finished = [self, state] {
            return !self || !self->GetGameObject()->ActiveInHierarchy() || !state || state->IsFinished();
        };
        co_await engine::WaitUntil(finished, source->Token());
    } catch (const engine::OperationCanceledError&) {
        engine::Log::Info("Cancel open animation");
    } catch (...) {
        engine::Log::Exception(std::current_exception());
    }
    if (self)
        self->EndAnimation(source);
}

engine::Task<void> PatchPopDialog::CloseWithAnim(std::function<void()> endCallback)
{
    // Set in the call itself, so IsShowingPrompt is false even before the returned task is
    // awaited.
    _isClosing = true;
    SourcePtr source = BeginAnimation();
    return RunCloseAnim(engine::Ref<PatchPopDialog>(this), std::move(source), std::move(endCallback));
}

engine::Task<void> PatchPopDialog::RunCloseAnim(
    engine::Ref<PatchPopDialog> self, SourcePtr source, std::function<void()> endCallback)
{
    try {
        // Without a clip or a player the dialog is hidden straight away.
        if (self->exitAnimClip) {
            if (engine::Ref<AnimationPlayer> player = PlayerOf(self)) {
                player->SetUpdateMode(engine::animation::UpdateMode::UnscaledTime);
                auto state = player->Play(self->exitAnimClip);
                player->Evaluate();
                auto finished = [self, state] {
                    return !self || !self->GetGameObject()->ActiveInHierarchy() || !state || state->IsFinished();
                };
                co_await engine::WaitUntil(finished, source->Token());
            }
        }
        if (!self)
            co_return;
        self->GetGameObject()->SetActive(false);
        // The state is settled before the callback runs, so a callback may show the next prompt
        // without this close undoing it.
        self->_isClosing = false;
        if (endCallback)
            endCallback();
    } catch (const engine::OperationCanceledError&) {
        // A later animation took over: the dialog stays and the end callback is not called.
    } catch (...) {
        engine::Log::Exception(std::current_exception());
    }
    if (self)
        self->EndAnimation(source);
}

} // namespace GameCore
