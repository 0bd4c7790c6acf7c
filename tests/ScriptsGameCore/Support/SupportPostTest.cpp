// The direct post of the support form against game servers on 127.0.0.1: the demo content server
// for the real RPC, a scripted server for the replies it never gives.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ScriptsGameCore/Support/SupportView.h"
#include "tests/ScriptsGameCore/Common/ExceptionLogFixture.h"
#include "tests/ScriptsGameCore/Support/SupportFormFixture.h"
#include "tests/support/LogRecorder.h"
#include "tests/support/SilentListener.h"
#include "tests/support/TempDir.h"
#include "tools/ContentServer.h"

namespace GameCore::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::StartsWith;

// The given text is the authorization the server demands. A test passes the form's own credential
// to be accepted or another one to be refused.
tools::ContentServerOptions ServerOptions(const gctest::TempDir& root, std::string auth)
{
    tools::ContentServerOptions options;
    options.root = root.Path();
    options.rpcAuthorization = std::move(auth);
    return options;
}

TEST(SupportPostTest, AcceptedByTheGameServerTheFormMovesToItsConfirmation)
{
    gctest::TempDir root;
    tools::ContentServer server(ServerOptions(root, kSupportAuth));
    server.Start();
    SupportForm form(server.Port());
    LogRecorder log;
    form.Open();
    // The contact is two spaces, which must reach the server unchanged. Report type 2 appears in
    // the request as "Bug".
    form.Fill(2, "  ", "Stuck on the map");
    form.view->Send();
    // Checked before the engine ticks again, so the button must be disabled by Send itself and not
    // by a later step.
    EXPECT_FALSE(form.send->Interactable()) << "unavailable while the send runs";
    ASSERT_TRUE(form.WaitForOutcome());

    EXPECT_TRUE(form.view->IsSent());
    EXPECT_EQ(form.ShownPage(), 2);
    // Send stays unavailable after success, which is why WaitForOutcome also looks at IsSent.
    EXPECT_FALSE(form.send->Interactable());
    EXPECT_THAT(form.Words(), IsEmpty());
    EXPECT_THAT(form.Records(), IsEmpty());
    auto calls = server.RpcCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].name, "send_support_message");
    // Compares the whole compact text, so a renamed, added or reordered field fails here.
    EXPECT_EQ(engine::json::WriteCompact(calls[0].body),
        R"({"content":{"type":"Bug","contact":"  ","message":"Stuck on the map"}})");
    EXPECT_TRUE(std::any_of(log.entries.begin(), log.entries.end(), [](const gctest::LogEntry& entry) {
        return entry.condition.starts_with("send_support_message, response:{");
    }));

    form.view->NextPage();
    EXPECT_EQ(form.ShownPage(), 2) << "the last page";
    // Before a send, back would be a step between pages. Now it hides the form's object.
    form.view->PrevPage();
    EXPECT_FALSE(form.view->GetGameObject()->ActiveSelf()) << "after an accepted send, back closes the form";
}

TEST(SupportPostTest, RefusedCredentialIsANetworkError)
{
    gctest::TempDir root;
    // The server expects a different credential from the one the form sends.
    tools::ContentServer server(ServerOptions(root, "Basic c29tZW9uZTplbHNl"));
    server.Start();
    SupportForm form(server.Port());
    form.Open();
    form.Fill();
    form.view->Send();
    ASSERT_TRUE(form.WaitForOutcome());

    EXPECT_FALSE(form.view->IsSent());
    EXPECT_EQ(form.ShownPage(), 1);
    EXPECT_THAT(form.Words(), ElementsAre("ID_NETWORK_ERROR"));
    ASSERT_EQ(form.Records().size(), 1u);
    EXPECT_THAT(form.Records()[0].stackTrace, StartsWith("SupportView_NotSuccess\n{\"message\":"));
    EXPECT_THAT(form.Records()[0].stackTrace, HasSubstr("\"code\":16"));
    EXPECT_EQ(form.Records()[0].networkInterfaceName, "Patch.SupportView");
    // The refused request is not among the recorded calls, so it never counted as a support
    // message.
    EXPECT_TRUE(server.RpcCalls().empty());
}

// The rows separate two kinds of failure. A failing status or a code that is absent, null or not
// zero is recorded as not successful, while text that is not JSON or a code of the wrong type is
// recorded as an exception. Both show the same toast and allow another send.
TEST(SupportPostTest, OnlyA2xxReplyWithCodeZeroIsAccepted)
{
    struct Case {
        const char* name;
        int status;
        std::string reply;
        bool accepted;
        const char* record; // the exception-log message, "" for none
    };
    const Case cases[] = {
        {"code 0", 200, R"({"message":"ok","code":0,"timestamp":1})", true, ""},
        {"code 1", 200, R"({"message":"later","code":1,"timestamp":1})", false, "SupportView_NotSuccess"},
        {"no code", 200, "{}", false, "SupportView_NotSuccess"},
        {"code null", 200, R"({"code":null})", false, "SupportView_NotSuccess"},
        {"HTTP 500 with code 0", 500, R"({"message":"odd","code":0,"timestamp":1})", false, "SupportView_NotSuccess"},
        {"no text", 502, "", false, "SupportView_NotSuccess"},
        {"not JSON", 200, "<html>gateway</html>", false, "SupportView_Exception"},
        {"code of the wrong type", 200, R"({"code":"0"})", false, "SupportView_Exception"},
    };
    FakeGameServer server;
    SupportForm form(server.Port());
    LogRecorder log;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Opening again clears the sent state left by the first, accepted row. Otherwise
        // WaitForOutcome could return at once in the next row.
        form.Open();
        form.Fill();
        // The form is shared by all rows and its records and toasts pile up, so each row checks
        // only what it added.
        const std::size_t recordsBefore = form.Records().size();
        const std::size_t wordsBefore = form.Words().size();
        server.Answer(c.status, c.reply);
        form.view->Send();
        ASSERT_TRUE(form.WaitForOutcome());
        EXPECT_EQ(form.view->IsSent(), c.accepted);
        EXPECT_EQ(form.ShownPage(), c.accepted ? 2 : 1);
        EXPECT_EQ(form.send->Interactable(), !c.accepted);
        if (c.accepted) {
            EXPECT_EQ(form.Records().size(), recordsBefore);
            EXPECT_EQ(form.Words().size(), wordsBefore);
            continue;
        }
        ASSERT_EQ(form.Records().size(), recordsBefore + 1);
        EXPECT_THAT(form.Records().back().stackTrace, StartsWith(std::string(c.record) + "\n"));
        ASSERT_EQ(form.Words().size(), wordsBefore + 1);
        EXPECT_EQ(form.Words().back(), "ID_NETWORK_ERROR");
    }
    const auto errors = log.OfType(engine::LogType::Error);
    EXPECT_EQ(std::count_if(errors.begin(), errors.end(),
                  [](const gctest::LogEntry& entry) {
                      return entry.condition.starts_with("Exception in SupportView PostAsync: ");
                  }),
        2)
        << "one per exception row";
    auto calls = server.Calls();
    // One request for each row shows that a failed send is not repeated on its own.
    ASSERT_EQ(calls.size(), std::size(cases));
    EXPECT_EQ(calls[0].path, "/v2/rpc/send_support_message");
    EXPECT_EQ(calls[0].query, "unwrap");
    EXPECT_EQ(calls[0].contentType, "application/json");
    EXPECT_EQ(calls[0].authorization, kSupportAuth);
}

// With no server to answer, the failure is recorded under its own name and no toast is asked for,
// unlike a reply that refuses the message.
TEST(SupportPostTest, RefusedConnectionReenablesSendWithoutAToast)
{
    SupportForm form(gctest::RefusedPort());
    form.Open();
    form.Fill();
    form.view->Send();
    ASSERT_TRUE(form.WaitForOutcome());
    EXPECT_FALSE(form.view->IsSent());
    EXPECT_THAT(form.Words(), IsEmpty());
    ASSERT_EQ(form.Records().size(), 1u);
    EXPECT_THAT(form.Records()[0].stackTrace, StartsWith("SupportView_ConnectionError\nConnectionError: "));
    EXPECT_THAT(form.Records()[0].stackTrace, HasSubstr(";ConnectionError"));
}

TEST(SupportPostTest, AReplyAfterTheFormWasReopenedOrClosedChangesNothing)
{
    FakeGameServer server;
    SupportForm form(server.Port());
    server.Answer(200, R"({"message":"no","code":1,"timestamp":1})");
    form.Open();
    form.Fill();
    // Holds the reply back so that the form can be closed and reopened while the request is under
    // way.
    server.Hold();
    form.view->Send();
    // Waits until the request has arrived. Closing earlier would not prove that a reply was still
    // due.
    ASSERT_TRUE(form.PumpUntil([&] { return !server.Calls().empty(); }));
    form.view->Close();
    form.Open();
    EXPECT_TRUE(form.send->Interactable()) << "a fresh opening can send";
    server.Release();
    ASSERT_TRUE(form.PumpUntil([&] { return !form.Records().empty(); })) << "the failure is still recorded";
    // One more tick after the record appears gives a late change to the form the chance to show.
    form.Engine().Tick(0.0f);
    EXPECT_THAT(form.Words(), IsEmpty());
    EXPECT_EQ(form.ShownPage(), 0);
    EXPECT_TRUE(form.send->Interactable());

    // An accepted reply for a form that was closed does not mark the next opening as sent.
    server.Answer(200, R"({"message":"ok","code":0,"timestamp":1})");
    form.Fill();
    server.Hold();
    form.view->Send();
    // The server still lists the call from the first half, so the new request is the second.
    ASSERT_TRUE(form.PumpUntil([&] { return server.Calls().size() == 2; }));
    form.view->Close();
    server.Release();
    // The condition never holds, so this just ticks the engine for 300 ms. An accepted reply adds
    // no record that could be waited for, and the result is ignored for that reason.
    form.PumpUntil([] { return false; }, std::chrono::milliseconds(300));
    EXPECT_FALSE(form.view->IsSent());
    form.Open();
    EXPECT_EQ(form.ShownPage(), 0);
    EXPECT_FALSE(form.view->IsSent());
}

TEST(SupportPostTest, AReplyAfterTheFormWasDestroyedIsDropped)
{
    FakeGameServer server;
    SupportForm form(server.Port());
    form.Open();
    form.Fill();
    server.Hold();
    form.view->Send();
    ASSERT_TRUE(form.PumpUntil([&] { return !server.Calls().empty(); }));
    engine::Object::Destroy(form.view->GetGameObject().Get());
    // The tick completes the destruction, after which the form's reference to the view tests as
    // null.
    form.Engine().Tick(0.0f);
    ASSERT_FALSE(form.view);
    // A failing reply is used because it leaves a record. That gives the test a sign that the
    // reply was handled although the view is gone.
    server.Answer(500, "");
    server.Release();
    ASSERT_TRUE(form.PumpUntil([&] { return !form.Records().empty(); }));
    EXPECT_THAT(form.Words(), IsEmpty());
}

} // namespace
} // namespace GameCore::test
