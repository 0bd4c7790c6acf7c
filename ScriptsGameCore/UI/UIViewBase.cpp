/*
 * Runs a view's opening and closing animations as coroutines and leaves the actual closing to the
 * manager. PlayOpenAnim and Close start their routines without waiting; both routines set
 * _isAnimating, and _isClosing keeps a second close out. The routines hold a Ref instead of
 * relying on `this`, because the view can be destroyed while they are suspended, and they read it
 * again before touching the view after a wait. The shared variables go through a handle that the
 * manager clears on closing, after which setting them does nothing.
 */
#include "ScriptsGameCore/UI/UIViewBase.h"

#include <exception>
#include <set>
#include <typeinfo>

#include "ScriptsGameCore/UI/RuntimeViewHandle.h"
#include "ScriptsGameCore/UI/UIManager.h"
#include "ScriptsGameCore/UI/VariableGroupHandle.h"
#include "engine/animation/AnimationClipField.h"
#include "engine/animation/AnimationPlayer.h"
#include "engine/async/Awaiters.h"
#include "engine/async/DestroyCancellationToken.h"
#include "engine/async/FireAndForget.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/TypeName.h"
#include "engine/localization/LocalizeStringEvent.h"
#include "engine/ui/FlexibleLayout.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui/RectTransform.h"

namespace GameCore {
namespace {

using engine::animation::AnimationPlayer;

// The page-animation blocker belongs to the manager; reaching it creates the manager when there is
// none yet, as every view expects one to exist. While the application quits there is none.
void BlockPageAnim(bool enable)
{
    if (engine::Ref<UIManager> manager = UIManager::Instance())
        manager->BlockInputWhenPageAnim(enable);
}

void LogAnimationFailure(const std::exception& error)
{
    engine::Log::Warning(engine::TypeNameOf(typeid(error)) + ": " + error.what());
}

// Ends at the clip's end, or once the view is hidden (the view stack deactivates a covered view,
// which pauses its player): input must not stay blocked behind a view nobody sees. The view's
// destruction cancels it through `token`.
engine::WaitUntilAwaiter WaitForClipOrHidden(
    engine::Ref<UIViewBase> self, engine::animation::AnimationStatePtr state, engine::CancellationToken token)
{
    // A destroyed view makes the condition false, not true, so the wait ends through the token's
    // cancellation and the caller does not go on as if the clip had finished. A null state ends
    // the wait at the first check.
    return engine::WaitUntil(
        [self, state] {
            UIViewBase* view = self.Get();
            return view && (!state || state->IsFinished() || !view->GetGameObject()->ActiveInHierarchy());
        },
        std::move(token));
}

void CloseThroughManager(UIViewBase& view)
{
    // Without a manager, as during quitting, the view is simply left as it is.
    if (engine::Ref<UIManager> manager = UIManager::Instance())
        manager->CloseView(engine::Ref<UIViewBase>(&view));
}

} // namespace

UIViewBase::UIViewBase() = default;

UIViewBase::~UIViewBase() = default;

void UIViewBase::RegisterFields(engine::FieldTable<UIViewBase>& table)
{
    // The base's fields are registered along with these. The strings are the serialized names, so
    // changing one cuts the field off from data already saved.
    table.Inherit<AttributeBinderComponent>();
    table.Field("enterAnimClip", &UIViewBase::enterAnimClip);
    table.Field("exitAnimClip", &UIViewBase::exitAnimClip);
    table.Field("_preloadLocalizeTables", &UIViewBase::_preloadLocalizeTables);
}

void UIViewBase::Close()
{
    // A close already under way owns the view until its exit clip ends; a second one would raise
    // the close event again and close the view twice.
    if (_isClosing)
        return;
    if (onCloseEvent)
        onCloseEvent();
    engine::FireAndForget(CloseWithAnim());
}

void UIViewBase::CloseWithoutAnim() { CloseThroughManager(*this); }

engine::Task<void> UIViewBase::CloseWithAnim(std::function<void()> endCallback)
{
    return RunCloseWithAnim(engine::Ref<UIViewBase>(this), std::move(endCallback));
}

// The view may be destroyed during the wait: after it only `self` is touched, and the wait's
// cancellation (which the destruction fires) skips the close and the end callback.
engine::Task<void> UIViewBase::RunCloseWithAnim(engine::Ref<UIViewBase> self, std::function<void()> endCallback)
{
    UIViewBase* view = self.Get();
    // Tested again here because CloseWithAnim can be called without going through Close. A call
    // rejected at this point never runs its endCallback.
    if (!view || view->_isClosing)
        co_return;
    view->_isAnimating = true;
    view->_isClosing = true;
    try {
        // Without an exit clip the view closes at once and the blocker is not touched.
        if (!view->exitAnimClip) {
            CloseThroughManager(*view);
        } else {
            // A view that has a clip but no player skips the wait and closes directly.
            if (engine::Ref<AnimationPlayer> player = view->GetComponent<AnimationPlayer>()) {
                BlockPageAnim(true);
                // Unscaled time lets the clip reach its end while the game is paused; otherwise
                // the wait, and with it the input block, would last as long as the pause.
                player->SetUpdateMode(engine::animation::UpdateMode::UnscaledTime);
                engine::animation::AnimationStatePtr state = player->Play(view->exitAnimClip);
                player->Evaluate();
                co_await WaitForClipOrHidden(self, state, engine::GetDestroyCancellationToken(*view));
                view = self.Get();
                // Throwing sends this case down the same path as a cancelled wait: input is
                // unblocked, and the close and endCallback are skipped.
                if (!view)
                    throw engine::OperationCanceledError();
            }
            // The view is closed before input is released, so no touch can reach it in between.
            CloseThroughManager(*view);
            BlockPageAnim(false);
        }
        // Called inside the try block, so an exception from the callback is logged like an
        // animation failure, although the view is already closed by then.
        if (endCallback)
            endCallback();
    } catch (const std::exception& error) {
        BlockPageAnim(false);
        LogAnimationFailure(error);
    }
    // Reached after a failure as well: a view that is still alive gets its flags back, and a later
    // Close can try again.
    if (UIViewBase* alive = self.Get()) {
        alive->_isAnimating = false;
        alive->_isClosing = false;
    }
}

void UIViewBase::OnOpen(const OpenArgs&) { }

void UIViewBase::PlayOpenAnim() { engine::FireAndForget(RunOpenAnim(engine::Ref<UIViewBase>(this))); }

engine::Task<void> UIViewBase::RunOpenAnim(engine::Ref<UIViewBase> self)
{
    UIViewBase* view = self.Get();
    if (!view)
        co_return;
    view->_isAnimating = true;
    engine::Ref<AnimationPlayer> player = view->GetComponent<AnimationPlayer>();
    // If any of these is missing, the routine goes straight on to marking the record opened
    // without suspending.
    if (view->enterAnimClip && !view->customEnterAnim && player) {
        try {
            BlockPageAnim(true);
            player->SetUpdateMode(engine::animation::UpdateMode::UnscaledTime);
            engine::animation::AnimationStatePtr state
                = player->Play(view->enterAnimClip, 0, engine::animation::FadeMode::FixedSpeed);
            player->Evaluate();
            // A positive blockInputTime replaces the clip's length: with 0.2 and a clip of one
            // second, input returns and the view counts as opened after 0.2 seconds while the clip
            // plays on. With zero the wait follows the clip.
            float blockInputTime = 0;
            if (view->internalHandle && view->internalHandle->config())
                blockInputTime = view->internalHandle->config()->blockInputTime;
            engine::CancellationToken token = engine::GetDestroyCancellationToken(*view);
            if (blockInputTime > 0)
                co_await engine::WaitForSecondsRealtime(blockInputTime, token);
            else
                co_await WaitForClipOrHidden(self, state, token);
            BlockPageAnim(false);
        } catch (const std::exception& error) {
            BlockPageAnim(false);
            LogAnimationFailure(error);
        }
    }
    if (UIViewBase* alive = self.Get()) {
        alive->_isAnimating = false;
        // OnEscapePressed needs isOpened, so it is set even after a failed animation; otherwise
        // the view would keep ignoring the key. The handle is null if the manager closed the view
        // meanwhile.
        if (alive->internalHandle)
            alive->internalHandle->isOpened = true;
    }
}

void UIViewBase::OnClose() { }

void UIViewBase::OnShow(const OpenArgs&)
{
    if (!enterAnimClip)
        return;
    engine::Ref<AnimationPlayer> player = GetComponent<AnimationPlayer>();
    if (!player)
        return;
    player->SetUpdateMode(engine::animation::UpdateMode::UnscaledTime);
    engine::animation::AnimationStatePtr state = player->Play(enterAnimClip, 0, engine::animation::FadeMode::FixedSpeed);
    // Jumps to the clip's end, and Evaluate then applies that pose within this call, so the view
    // is not seen in its starting pose.
    if (state)
        state->SetNormalizedTime(1);
    player->Evaluate();
}

void UIViewBase::OnHide() { }

void UIViewBase::OnEscapePressed()
{
    if (internalHandle && internalHandle->isOpened && !_isAnimating)
        Close();
}

void UIViewBase::SetVariable(const std::string& variableName, const std::string& value)
{
    if (variableHandle)
        variableHandle->SetVariable(variableName, value);
}

void UIViewBase::SetVariable(const std::string& variableName, const char* value)
{
    // A null pointer becomes an empty string. Without this overload a string literal would pick
    // the bool one, since C++ prefers the pointer-to-bool conversion over constructing a
    // std::string.
    SetVariable(variableName, std::string(value ? value : ""));
}

void UIViewBase::SetVariable(const std::string& variableName, std::int32_t value)
{
    if (variableHandle)
        variableHandle->SetVariable(variableName, value);
}

void UIViewBase::SetVariable(const std::string& variableName, float value)
{
    if (variableHandle)
        variableHandle->SetVariable(variableName, value);
}

void UIViewBase::SetVariable(const std::string& variableName, bool value)
{
    if (variableHandle)
        variableHandle->SetVariable(variableName, value);
}

void UIViewBase::InstantUpdateLayout()
{
    // Inactive objects are left out of the search, and the loop stops after the first enabled
    // layout.
    for (const auto& layout : GetGameObject()->GetComponentsInChildren<engine::ui::FlexibleLayout>(false)) {
        if (layout->IsActiveAndEnabled()) {
            layout->LayoutImmediate();
            return;
        }
    }
}

void UIViewBase::LateUpdate() { UpdateBinder(); }

void UIViewBase::RebuildLayoutGroupsImmediate(std::span<const engine::Ref<engine::ui::LayoutGroup>> layoutGroups)
{
    // Groups are rebuilt in the order given; null entries and groups without a RectTransform are
    // skipped.
    for (const auto& group : layoutGroups) {
        if (!group)
            continue;
        if (engine::Ref<engine::ui::RectTransform> rect = group->GetComponent<engine::ui::RectTransform>())
            engine::ui::LayoutRebuilder::ForceRebuildLayoutImmediate(*rect);
    }
}

void UIViewBase::RefreshPreloadLocalizeTables()
{
    // The set removes duplicates and sorts, so the saved list does not depend on the hierarchy's
    // order: texts using Shop, Common and Shop give Common, Shop. Texts on inactive objects count
    // too.
    std::set<std::string> tables;
    for (const auto& text : GetGameObject()->GetComponentsInChildren<engine::localization::LocalizeStringEvent>(true)) {
        if (!text->HasStringReference() || text->StringReference().TableReference().IsEmpty())
            continue;
        std::string name = text->StringReference().TableReference().ToString();
        if (name.empty()) {
            engine::Log::Error("[" + text->GetGameObject()->GetName() + "] Invalid string table reference: " + name);
            continue;
        }
        tables.insert(std::move(name));
    }
    // Replaces the whole list, so tables that no text uses any more disappear from it.
    _preloadLocalizeTables.assign(tables.begin(), tables.end());
}

} // namespace GameCore

GC_REGISTER_COMPONENT(GameCore::UIViewBase)
