// The form's pages, validation and sender path, without a network.
#include "ScriptsGameCore/Support/SupportView.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/animation/AnimationClip.h"
#include "engine/animation/AnimationPlayer.h"
#include "engine/async/TaskCompletionSource.h"
#include "engine/core/Application.h"
#include "engine/ui/CanvasGroup.h"
#include "tests/ScriptsGameCore/Support/SupportFormFixture.h"
#include "tests/support/LogRecorder.h"
#include "tests/support/SilentListener.h"

namespace GameCore::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// One recorded call. It holds copies, so a test can still read them after Send has returned.
struct SentMessage {
    ESupportType type;
    std::string contact;
    std::string message;
};

// A sender that records its calls and answers when the test completes `answer`.
struct ScriptedSender {
    engine::TaskCompletionSource<bool> answer;
    std::vector<SentMessage> calls;
};

// The task is taken by value so that it lives in the coroutine's frame while the await is
// suspended; a reference could dangle by then.
engine::Task<bool> AwaitAnswer(engine::Task<bool> answer) { co_return co_await std::move(answer); }

SupportView::DelegateSendSupportMessage SenderOf(std::shared_ptr<ScriptedSender> sender)
{
    // Capturing the shared pointer by value keeps the record alive for as long as the view holds
    // the delegate.
    return [sender](ESupportType type, std::string contact, std::string message) {
        sender->calls.push_back({type, std::move(contact), std::move(message)});
        // The source is looked up at each call, so one assigned between two sends serves the
        // second send.
        return AwaitAnswer(sender->answer.Task());
    };
}

class SupportViewTest : public ::testing::Test {
protected:
    // Nothing listens there: a direct post would fail, which these tests must never reach.
    SupportForm form_ {gctest::RefusedPort()};
};

TEST_F(SupportViewTest, OpeningShowsTheFirstPageWhateverTheArguments)
{
    // No arguments, two nulls, and two values of the wrong type must all open the form in the same
    // way.
    const UIViewBase::OpenArgs argumentLists[] = {
        Args(),
        Args(nullptr, nullptr),
        Args(std::string("not a sender"), 3),
    };
    // One form is opened again in each round. The round before leaves it on page 1, so finding
    // page 0 also shows that opening goes back to the start.
    for (const auto& args : argumentLists) {
        SCOPED_TRACE(args.size());
        form_.view->GetGameObject()->SetActive(true);
        form_.view->OnOpen(args);
        EXPECT_EQ(form_.view->PageCount(), 3);
        EXPECT_EQ(form_.ShownPage(), 0);
        EXPECT_FALSE(form_.back->Interactable()) << "no back button on page 0";
        form_.view->Report(0);
        // With nothing to tell the player, the refusal must still be harmless: the form stays on
        // page 1.
        form_.view->Send(); // empty fields, and no toast callback to tell
        EXPECT_EQ(form_.ShownPage(), 1);
    }
}

TEST_F(SupportViewTest, ReportChoosesTheTypeAndPageOneIsEmptiedEachTimeItShows)
{
    form_.Open();
    form_.view->Report(2);
    EXPECT_EQ(form_.view->SupportType(), ESupportType::Bug);
    EXPECT_EQ(form_.ShownPage(), 1);
    EXPECT_TRUE(form_.back->Interactable());

    // The control's text and the view's own values are filled separately, so the checks below can
    // show that each of them is emptied.
    form_.mail->SetText("typed@example.test");
    form_.view->SetContactEmail("typed@example.test");
    form_.view->SetContent("typed");
    // Goes from page 1 to page 2 and back. It is the return to page 1 that empties what was typed.
    form_.view->NextPage();
    form_.view->PrevPage();
    EXPECT_EQ(form_.ShownPage(), 1);
    EXPECT_EQ(form_.view->contactEmail(), "");
    EXPECT_EQ(form_.view->content(), "");
    EXPECT_EQ(form_.mail->GetText(), "");

    // The first call goes from page 1 to page 0 and the second has nowhere to go, so the index
    // must not become -1.
    form_.view->PrevPage();
    form_.view->PrevPage();
    EXPECT_EQ(form_.ShownPage(), 0) << "nothing before the first page";
    // A type without a name is kept as given, and its text is the plain number.
    form_.view->Report(7);
    EXPECT_EQ(ToString(form_.view->SupportType()), "7");
}

TEST_F(SupportViewTest, EmptyFieldsAreRefusedOnlySpacesAreNot)
{
    auto sender = std::make_shared<ScriptedSender>();
    form_.view->GetGameObject()->SetActive(true);
    // The order matters: the sender comes first and the toast callback second. The fixture's
    // callback collects the words that Words() returns.
    form_.view->OnOpen(Args(engine::Value::FromAny(SenderOf(sender)), engine::Value::FromAny(form_.FlyWords())));
    // The first send lacks the contact and the second lacks the content. Each is refused with its
    // own toast before the sender is called.
    form_.Fill(1, "", "text");
    form_.view->Send();
    form_.view->SetContactEmail("a@b");
    form_.view->SetContent("");
    form_.view->Send();
    EXPECT_THAT(form_.Words(), ElementsAre("ID_WRONG_INPUT", "ID_WRONG_INPUT"));
    EXPECT_TRUE(sender->calls.empty());

    // The test is for an empty string, without trimming, so a single space passes and reaches the
    // sender unchanged.
    form_.view->SetContactEmail(" ");
    form_.view->SetContent(" ");
    form_.view->Send();
    // An assert rather than an expect, because indexing an empty vector below would be undefined.
    ASSERT_EQ(sender->calls.size(), 1u);
    EXPECT_EQ(sender->calls[0].type, ESupportType::Payment);
    EXPECT_EQ(sender->calls[0].contact, " ");
}

TEST_F(SupportViewTest, TheSenderDecidesInsteadOfTheServer)
{
    auto sender = std::make_shared<ScriptedSender>();
    form_.view->GetGameObject()->SetActive(true);
    form_.view->OnOpen(Args(engine::Value::FromAny(SenderOf(sender)), engine::Value::FromAny(form_.FlyWords())));
    form_.Fill();
    form_.view->Send();
    // While the answer is pending the button is off, so the player cannot send the same message
    // twice.
    EXPECT_FALSE(form_.send->Interactable());
    sender->answer.SetResult(false);
    // The tick lets the suspended send continue with the answer before its effects are checked. A
    // false answer keeps page 1 and makes the button available again.
    form_.Engine().Tick(0.0f);
    EXPECT_TRUE(form_.send->Interactable());
    EXPECT_EQ(form_.ShownPage(), 1);

    // A completed source cannot be completed again, so the second send needs a new one. The fields
    // need no refilling, because a refused send leaves them as they were.
    sender->answer = {};
    form_.view->Send();
    sender->answer.SetResult(true);
    form_.Engine().Tick(0.0f);
    EXPECT_TRUE(form_.view->IsSent());
    EXPECT_EQ(form_.ShownPage(), 2);
    EXPECT_FALSE(form_.send->Interactable());
    EXPECT_THAT(form_.Words(), IsEmpty());
    EXPECT_THAT(form_.Records(), IsEmpty());
}

TEST_F(SupportViewTest, ASenderThatThrowsLeavesSendUnavailableAndIsReported)
{
    gctest::LogRecorder log;
    auto sender = std::make_shared<ScriptedSender>();
    form_.view->GetGameObject()->SetActive(true);
    form_.view->OnOpen(Args(engine::Value::FromAny(SenderOf(sender))));
    form_.Fill();
    form_.view->Send();
    sender->answer.SetException(std::make_exception_ptr(std::runtime_error("sender broke")));
    form_.Engine().Tick(0.0f);
    // Unlike a false answer, an exception does not bring the button back. It ends up in the log
    // exactly once.
    EXPECT_FALSE(form_.send->Interactable());
    EXPECT_EQ(log.Count(engine::LogType::Exception), 1);
}

TEST_F(SupportViewTest, ClosingAsAPanelDeactivatesTheFormAndOpenUrlOpens)
{
    form_.Open();
    // No exit clip is set here, so the form goes inactive within the call, without a tick.
    form_.view->Close();
    EXPECT_FALSE(form_.view->GetGameObject()->ActiveSelf());

    form_.view->OpenUrl("https://help.example.test/faq");
    EXPECT_EQ(engine::Application::OpenedUrls().back(), "https://help.example.test/faq");
}

TEST_F(SupportViewTest, TemplateControlsReachTheFormByName)
{
    auto sender = std::make_shared<ScriptedSender>();
    form_.view->GetGameObject()->SetActive(true);
    form_.view->OnOpen(Args(engine::Value::FromAny(SenderOf(sender))));
    auto report = engine::GameObject::Create("report bug")->AddComponent<engine::ui::Button>();
    // The links are made by member name in a string, which the compiler cannot check, so the
    // asserts stop the test at a name that does not fit. The 2 is stored with the link and passed
    // to Report on each click.
    ASSERT_TRUE(report->AuthoredOnClick().Add(form_.view, "Report", 2));
    ASSERT_TRUE(form_.mail->AuthoredOnValueChanged().Add(form_.view, "contactEmail"));
    ASSERT_TRUE(form_.text->AuthoredOnValueChanged().Add(form_.view, "content"));
    ASSERT_TRUE(form_.send->AuthoredOnClick().Add(form_.view, "Send"));
    ASSERT_TRUE(form_.back->AuthoredOnClick().Add(form_.view, "Close"));

    // Reporting has to come before typing: showing page 1 empties the fields, so text entered
    // earlier would be lost.
    report->AuthoredOnClick().Invoke();
    // Setting the text raises the value-changed event, and that alone carries it into the view; no
    // setter is called here.
    form_.mail->SetText("me@example.test");
    form_.text->SetText("Lost my save");
    form_.send->AuthoredOnClick().Invoke();
    ASSERT_EQ(sender->calls.size(), 1u);
    EXPECT_EQ(sender->calls[0].type, ESupportType::Bug);
    EXPECT_EQ(sender->calls[0].contact, "me@example.test");
    EXPECT_EQ(sender->calls[0].message, "Lost my save");
    form_.back->AuthoredOnClick().Invoke();
    EXPECT_FALSE(form_.view->GetGameObject()->ActiveSelf());
}

TEST_F(SupportViewTest, APanelPlaysItsOwnClipsAndRaisesNoCloseEvent)
{
    // Builds a half-second clip that scales the view's own object, as its path is empty, from 0.5
    // to 1 in x.
    auto clip = [](const char* name) {
        return engine::animation::AnimationClip::FromJson(name,
            nlohmann::json::parse(R"({"length": 0.5, "curves": [{"path": "", "type": "engine.Transform",
                "property": "localScale.x", "keys": [[0, 0.5], [0.5, 1]]}]})"));
    };
    auto object = form_.view->GetGameObject();
    object->AddComponent<engine::animation::AnimationPlayer>();
    auto group = object->AddComponent<engine::ui::CanvasGroup>();
    form_.view->enterAnimClip = clip("enter");
    form_.view->exitAnimClip = clip("exit");
    int closeEvents = 0;
    form_.view->onCloseEvent = [&closeEvents] { ++closeEvents; };

    form_.Open();
    EXPECT_FALSE(group->Interactable()) << "while the enter clip plays";
    // 40 frames of 1/60 s are about 0.67 s, enough to pass the end of the 0.5 s clip.
    for (int i = 0; i < 40; ++i)
        form_.Engine().Tick(1.0f / 60);
    EXPECT_TRUE(group->Interactable());

    // Closing only starts the exit clip. Input is cut off at once, but the object stays active
    // until the clip has run out.
    form_.view->Close();
    EXPECT_FALSE(group->Interactable());
    EXPECT_TRUE(object->ActiveSelf()) << "until the exit clip ends";
    for (int i = 0; i < 40; ++i)
        form_.Engine().Tick(1.0f / 60);
    EXPECT_FALSE(object->ActiveSelf());
    EXPECT_EQ(closeEvents, 0);
}

TEST_F(SupportViewTest, AnOrdinaryViewClosesThroughTheViewBase)
{
    // With the flag off, Close takes the base class's way, which raises the close event once; the
    // panel in the test above raised none.
    form_.view->isSubPanel = false;
    int closeEvents = 0;
    form_.view->onCloseEvent = [&closeEvents] { ++closeEvents; };
    form_.Open();
    form_.Fill();
    form_.view->Close();
    EXPECT_EQ(closeEvents, 1);
}

} // namespace
} // namespace GameCore::test
