#pragma once
// The customer-support form: a paged view in which the player picks a report type, enters a
// contact address and a message and sends them, either to a sender the opener supplies or, without
// one, to the game server's "send_support_message" RPC. Feedback goes through the opener's
// fly-word callback; failures of the direct post are recorded in the exception log.
//
// As a panel inside another screen (isSubPanel) the opener activates the object and calls OnOpen;
// the form plays its own enter and exit clips and deactivates itself when closed. Otherwise it is
// an ordinary view that closes through the view base.
//
// A send is not cancelled by closing the form, but its outcome only counts for the opening it was
// started in: a reply that arrives after the form was closed, reopened or destroyed changes
// nothing (no page, no send button, no toast), and each opening starts with the send button
// available. The direct post counts as accepted only with a 2xx status and a reply whose `code`
// is present and 0.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ScriptsGameCore/Support/ESupportType.h"
#include "ScriptsGameCore/Support/SupportMessage.h"
#include "ScriptsGameCore/UI/UIViewBase.h"
#include "engine/async/Task.h"
#include "engine/core/Ref.h"
#include "engine/core/Value.h"

namespace engine {
template<class T> class FieldTable;
template<class T> class MethodTable;
} // namespace engine

namespace GameCore {

class SupportView : public UIViewBase {
public:
    // True when the message was accepted.
    using DelegateSendSupportMessage = std::function<engine::Task<bool>(ESupportType, std::string, std::string)>;
    // Shows a short toast: an entry key ("ID_...") or literal text.
    using FlyWordAction = std::function<void(const std::string&)>;

    // openArgs[0]: the sender (a DelegateSendSupportMessage, else none); openArgs[1]: the fly-word
    // callback (a FlyWordAction, else none).
    void OnOpen(const OpenArgs& openArgs) override;
    void Close() override;

    const std::string& contactEmail() const { return _contactEmail; }
    void SetContactEmail(std::string value) { _contactEmail = std::move(value); }
    const std::string& content() const { return _content; }
    void SetContent(std::string value) { _content = std::move(value); }

    // Bound to the template's controls.
    void Report(int reportType);
    void NextPage();
    void PrevPage();
    void Send();
    void OpenUrl(const std::string& url);

    int PageCount() const { return _pageCount; }
    int CurrentPageIndex() const { return _curPageIndex; }
    ESupportType SupportType() const { return _supportType; }
    bool IsSent() const { return _isSent; }

    // Serialized fields: isSubPanel (and the view base's).
    static void RegisterFields(engine::FieldTable<SupportView>& table);
    // Close, Report(int), NextPage, PrevPage, Send, OpenUrl(string), contactEmail(string),
    // content(string).
    static void RegisterMethods(engine::MethodTable<SupportView>& table);

    bool isSubPanel = false;

private:
    void ShowPage(int index, bool force);
    void ClearContent();
    void PlayEnterAnim();
    void PlayExitAnim();
    // Static with a Ref: the send outlives the form it was started from.
    static engine::Task<void> SendAsync(engine::Ref<SupportView> view, std::uint64_t opening);
    static engine::Task<bool> PostAsync(engine::Ref<SupportView> view, std::uint64_t opening, SupportMessage body);
    static void SendPostAsyncError(const std::string& message, const std::string& detail);
    // The form still shows the opening `opening`.
    static bool IsCurrent(const engine::Ref<SupportView>& view, std::uint64_t opening);
    engine::Task<void> PlayClip(std::shared_ptr<engine::animation::AnimationClip> clip, bool entering);

    int _pageCount = 0;
    int _curPageIndex = 0;
    ESupportType _supportType = ESupportType::Account;
    std::string _contactEmail;
    std::string _content;
    bool _isSent = false;
    DelegateSendSupportMessage _messageSender;
    FlyWordAction _onShowFlyWordAction;
    // Counts openings and closings, so a late reply can tell it belongs to an earlier one.
    std::uint64_t _opening = 0;
};

} // namespace GameCore
