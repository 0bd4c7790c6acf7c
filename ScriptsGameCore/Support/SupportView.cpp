/*
 * Drives the support form from opening to the server's verdict. OnOpen resets the state and counts
 * the pages that bound all later navigation, so it must come first. Report stores a type and moves
 * on, the setters collect the texts, and Send starts a detached task that awaits either the
 * opener's sender or the form's own JSON post. The _opening counter ties these together: it rises
 * on each opening and closing, and a task compares its own copy with it before touching the form
 * after an await.
 */
#include "ScriptsGameCore/Support/SupportView.h"

#include <exception>
#include <optional>

#include "ScriptsGameCore/Common/Configs.h"
#include "ScriptsGameCore/Common/ExceptionLogManager.h"
#include "ScriptsGameCore/Common/GameServerRpc.h"
#include "ScriptsGameCore/Support/SupportMessage.h"
#include "ScriptsGameCore/Support/SupportResponse.h"
#include "engine/animation/AnimationPlayer.h"
#include "engine/async/FireAndForget.h"
#include "engine/async/Routine.h"
#include "engine/core/Application.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Errors.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/MethodTable.h"
#include "engine/core/StackTrace.h"
#include "engine/core/Transform.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/InputField.h"

GC_REGISTER_COMPONENT(GameCore::SupportView)

namespace GameCore {
namespace {

constexpr const char* kApiName = "send_support_message";

// The stack of the throw site where the error kept one, else of the place it is reported from.
std::string StackTraceOf(const std::exception& error)
{
    if (const auto* traced = dynamic_cast<const engine::TracedError*>(&error))
        return traced->StackTrace();
    return engine::CaptureStackTrace(1);
}

// The reply read the way the form reads it: none for no text (or a null document), a record for
// an object, and a JsonError for anything else.
std::optional<SupportResponse> ReadResponse(std::string_view text)
{
    // Blank text is caught before parsing, which would throw on it, so an empty reply is recorded
    // as not successful and not as an exception.
    if (text.find_first_not_of(" \t\r\n") == std::string_view::npos)
        return std::nullopt;
    engine::json::Json json = engine::json::Parse(text, "support reply");
    if (json.is_null())
        return std::nullopt;
    return json.get<SupportResponse>();
}

} // namespace

void SupportView::RegisterFields(engine::FieldTable<SupportView>& table)
{
    table.Inherit<UIViewBase>().Field("isSubPanel", &SupportView::isSubPanel);
}

void SupportView::RegisterMethods(engine::MethodTable<SupportView>& table)
{
    // The last two entries carry the property names but call the setters, so a control bound to
    // them writes into the stored texts that Send reads.
    table.Method("Close", &SupportView::Close)
        .Method("Report", &SupportView::Report)
        .Method("NextPage", &SupportView::NextPage)
        .Method("PrevPage", &SupportView::PrevPage)
        .Method("Send", &SupportView::Send)
        .Method("OpenUrl", &SupportView::OpenUrl)
        .Method("contactEmail", &SupportView::SetContactEmail)
        .Method("content", &SupportView::SetContent);
}

void SupportView::OnOpen(const std::vector<engine::Value>& openArgs)
{
    // From here on, a send still in flight from an earlier opening fails IsCurrent.
    ++_opening;
    // Cleared first because a reopening may bring fewer arguments; a leftover sender would
    // otherwise receive the new message.
    _messageSender = nullptr;
    _onShowFlyWordAction = nullptr;
    if (!openArgs.empty() && openArgs[0].Is<DelegateSendSupportMessage>())
        _messageSender = openArgs[0].Get<DelegateSendSupportMessage>();
    if (openArgs.size() > 1 && openArgs[1].Is<FlyWordAction>())
        _onShowFlyWordAction = openArgs[1].Get<FlyWordAction>();

    // Each child of the "pages" object is one page. Without that object the count is 0, and the
    // range checks keep the navigation from moving.
    auto pages = GetChildBinder("pages");
    _pageCount = pages ? pages->GetTransform().ChildCount() : 0;
    _curPageIndex = 0;
    _isSent = false;
    // A send of an earlier opening no longer decides about this one's button.
    Set("btn_send", true);
    // Forced because the index is already 0: without it ShowPage would return early and leave the
    // page of the last opening active.
    ShowPage(0, true);
    if (isSubPanel && enterAnimClip)
        PlayEnterAnim();
}

void SupportView::Close()
{
    // Closing counts too, because a closed sub-panel is merely deactivated and a late reply would
    // still find it.
    ++_opening;
    if (isSubPanel) {
        // With a clip, PlayExitAnim takes over the deactivation, so the panel stays visible until
        // the clip ends.
        if (exitAnimClip) {
            PlayExitAnim();
            return;
        }
        GetGameObject()->SetActive(false);
        return;
    }
    UIViewBase::Close();
}

void SupportView::ShowPage(int index, bool force)
{
    if (index == _curPageIndex && !force)
        return;
    if (auto pages = FindChildBinder("pages")) {
        engine::Transform& parent = pages->GetTransform();
        for (int i = 0; i < parent.ChildCount(); ++i)
            parent.GetChild(i)->GetGameObject()->SetActive(i == index);
    }
    _curPageIndex = index;
    // Reaching page 1 empties the inputs from either direction, so going back to page 0 and
    // picking a type again discards what was typed.
    if (index == 1)
        ClearContent();
    Set("show_btn_back", index > 0);
}

void SupportView::ClearContent()
{
    // Both copies are cleared: the strings that Send reads and the text in the input fields.
    // Clearing just one could leave the form showing something other than what it sends.
    _contactEmail.clear();
    _content.clear();
    if (auto mail = GetNamedComponent<engine::ui::InputField>("input_mail"))
        mail->SetText("");
    if (auto text = GetNamedComponent<engine::ui::InputField>("input_content"))
        text->SetText("");
}

void SupportView::Report(int reportType)
{
    // The number maps straight to the enumeration, so 1 selects Payment; one outside it is kept
    // and later posted as its decimal text.
    _supportType = static_cast<ESupportType>(reportType);
    NextPage();
}

void SupportView::NextPage()
{
    const int next = _curPageIndex + 1;
    // On the last page nothing happens: with 3 pages and index 2, next is 3 and fails the test.
    if (next >= 0 && next < _pageCount)
        ShowPage(next, false);
}

void SupportView::PrevPage()
{
    // Once the message is accepted, going back leaves the form instead of returning to its inputs.
    if (_isSent) {
        Close();
        return;
    }
    const int previous = _curPageIndex - 1;
    if (previous >= 0 && previous < _pageCount)
        ShowPage(previous, false);
}

void SupportView::Send()
{
    if (!_contactEmail.empty() && !_content.empty()) {
        // The task takes its own Ref and the current opening number, by which it later tells
        // whether its outcome still counts.
        engine::FireAndForget(SendAsync(engine::Ref<SupportView>(this), _opening));
        return;
    }
    if (_onShowFlyWordAction)
        _onShowFlyWordAction("ID_WRONG_INPUT");
}

void SupportView::OpenUrl(const std::string& url) { engine::Application::OpenURL(url); }

bool SupportView::IsCurrent(const engine::Ref<SupportView>& view, std::uint64_t opening)
{
    // The Ref is tested first, since the view may have been destroyed during an await. A send
    // started at opening 1 finds the counter at 2 after a close, so its reply is dropped.
    return view && view->_opening == opening;
}

engine::Task<void> SupportView::SendAsync(engine::Ref<SupportView> view, std::uint64_t opening)
{
    // Switched off before the first await, so a second press cannot start another send while this
    // one runs.
    view->Set("btn_send", false);
    bool accepted = false;
    if (view->_messageSender) {
        // Copied: the form may be gone, or have another sender, when the call returns.
        DelegateSendSupportMessage sender = view->_messageSender;
        accepted = co_await sender(view->_supportType, view->_contactEmail, view->_content);
    } else {
        // The texts are copied into the message before the await, so clearing or editing the
        // inputs meanwhile does not change what is sent.
        SupportMessage message {ToString(view->_supportType), view->_contactEmail, view->_content};
        accepted = co_await PostAsync(view, opening, std::move(message));
    }
    if (!IsCurrent(view, opening))
        co_return;
    if (!accepted) {
        // The typed texts are left alone, so the player can press send again.
        view->Set("btn_send", true);
        co_return;
    }
    // Set before the page changes, so PrevPage on the page that follows closes the form. The send
    // button stays off until the next opening.
    view->_isSent = true;
    const int next = view->_curPageIndex + 1;
    if (next >= 0 && next < view->_pageCount)
        view->ShowPage(next, false);
}

engine::Task<bool> SupportView::PostAsync(engine::Ref<SupportView> view, std::uint64_t opening, SupportMessage body)
{
    // The toast belongs to the opening that sent; a form closed or reopened meanwhile shows none.
    auto flyWord = [view, opening](const std::string& word) {
        if (IsCurrent(view, opening) && view->_onShowFlyWordAction)
            view->_onShowFlyWordAction(word);
    };
    std::string failure;
    try {
        // The wrapper is written by hand around the serialized message, giving
        // {"content":{"type":"Bug","contact":...,"message":...}}. ToJson escapes the player's
        // text, so a quote in it cannot break the wrapper.
        std::string json = "{\"content\":" + engine::json::ToJson(body) + "}";
        engine::web::WebRequest request
            = co_await GameServerRpc::Send(Configs::RPC_SUPPORT_MESSAGE_URL(), std::move(json));
        // Handled before the reply is read, since a failed connection has no status or body to
        // judge.
        if (request.Result() == engine::web::WebRequestResult::ConnectionError) {
            SendPostAsyncError("SupportView_ConnectionError",
                "ConnectionError: " + request.Error() + ";" + std::string(request.ResultName()));
            co_return false;
        }
        engine::Log::Info(std::string(kApiName) + ", response:" + std::string(request.Text()));
        const std::optional<SupportResponse> response = ReadResponse(request.Text());
        const long status = request.ResponseCode();
        // All four conditions must hold: status 200 with {"code":0} is accepted, while 200 with {}
        // or {"code":5}, or 500 with {"code":0}, is recorded as not successful and falls through
        // to the toast.
        if (status >= 200 && status < 300 && response && response->IsAccepted())
            co_return true;
        SendPostAsyncError("SupportView_NotSuccess", std::string(request.Text()));
    } catch (const std::exception& error) {
        // A reply that does not parse lands here as well as a throwing request, so the awaiting
        // SendAsync gets false and can switch the button back on.
        failure = error.what();
        SendPostAsyncError("SupportView_Exception", failure + ";" + StackTraceOf(error));
        engine::Log::Error("Exception in SupportView PostAsync: " + failure);
    }
    flyWord("ID_NETWORK_ERROR");
    co_return false;
}

void SupportView::SendPostAsyncError(const std::string& message, const std::string& detail)
{
    // When no manager is returned, the report is dropped and the send carries on.
    if (engine::Ref<ExceptionLogManager> manager = Singleton<ExceptionLogManager>::TryGetInstance(false))
        manager->ExceptionLogCallback(message, detail, engine::LogType::Exception, "Patch.SupportView", "", "", 0);
}

void SupportView::PlayEnterAnim()
{
    auto player = GetComponent<engine::animation::AnimationPlayer>();
    // With nothing to play, the end state is applied at once. PlayClip relies on this test, as it
    // uses the player without checking it.
    if (!enterAnimClip || !player) {
        GetGameObject()->SetActive(true);
        return;
    }
    engine::StartRoutine(*this, PlayClip(enterAnimClip, true));
}

void SupportView::PlayExitAnim()
{
    auto player = GetComponent<engine::animation::AnimationPlayer>();
    if (!exitAnimClip || !player) {
        // Without this, a sub-panel that has a clip but no player would stay visible after Close.
        GetGameObject()->SetActive(false);
        return;
    }
    engine::StartRoutine(*this, PlayClip(exitAnimClip, false));
}

engine::Task<void> SupportView::PlayClip(std::shared_ptr<engine::animation::AnimationClip> clip, bool entering)
{
    auto player = GetComponent<engine::animation::AnimationPlayer>();
    auto group = GetComponent<engine::ui::CanvasGroup>();
    auto state = entering ? player->Play(clip, 0, engine::animation::FadeMode::FixedSpeed) : player->Play(clip);
    // The group takes no input while a clip runs, so a control cannot be pressed halfway through.
    if (group)
        group->SetInteractable(false);
    co_await engine::animation::AnimationPlayer::WaitForFinish(state);
    if (entering) {
        if (group)
            group->SetInteractable(true);
        co_return;
    }
    // Done after the wait, because deactivating earlier would hide the panel before its exit clip
    // had played.
    GetGameObject()->SetActive(false);
}

} // namespace GameCore
