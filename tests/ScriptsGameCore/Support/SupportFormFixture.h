#pragma once
// A support form on an engine whose game-server settings point at a port of the test's choosing:
// three pages under the child binder "pages", the send and back buttons as the boolean attributes
// "btn_send" and "show_btn_back", the two input fields, and the toasts it asks for recorded.
// Replies arrive over real sockets, so the waits poll.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ScriptsGameCore/Common/ExceptionLogManager.h"
#include "ScriptsGameCore/Common/SaveFileConfigs.h"
#include "ScriptsGameCore/Components/AttributeComponentRef.h"
#include "ScriptsGameCore/Support/SupportView.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "tests/ScriptsGameCore/Common/TestSupport.h"
#include "tests/support/PollUntil.h"
#include "tests/support/TestEngineOptions.h"

namespace GameCore::test {

inline constexpr const char* kSupportAuth = "Basic dGVzdGtleTp0ZXN0LXBhc3N3b3JkMTIz";

// Open arguments; a list of engine::Value cannot be written as an initializer list.
template<class... T> UIViewBase::OpenArgs Args(T... values)
{
    UIViewBase::OpenArgs args;
    (args.emplace_back(std::move(values)), ...);
    return args;
}

class SupportForm {
public:
    explicit SupportForm(int rpcPort, int pageCount = 3)
    {
        _settings.Set("server_url", "127.0.0.1")
            .Set("server_scheme", "http")
            .Set("server_port", std::to_string(rpcPort))
            .Set("direct_http_auth", kSupportAuth)
            .Install();
        _engine = std::make_unique<engine::Engine>(gctest::TestEngineOptions(_dir.Path()));
        SaveFileConfigs::Init();
        _manager = Singleton<ExceptionLogManager>::Instance();
        // Records stay in the cache for the test to read.
        _manager->RegisterLogUploader(nullptr);

        auto root = engine::GameObject::Create("support");
        root->SetActive(false);
        auto pages = engine::GameObject::Create("pages", root->GetTransform());
        auto pagesBinder = pages->AddComponent<AttributeBinderComponent>();
        for (int i = 0; i < pageCount; ++i)
            _pages.push_back(engine::GameObject::Create("page" + std::to_string(i), pages->GetTransform()));
        send = engine::GameObject::Create("send", root->GetTransform())->AddComponent<engine::ui::Button>();
        back = engine::GameObject::Create("back", root->GetTransform())->AddComponent<engine::ui::Button>();
        mail = engine::GameObject::Create("mail", root->GetTransform())->AddComponent<engine::ui::InputField>();
        text = engine::GameObject::Create("text", root->GetTransform())->AddComponent<engine::ui::InputField>();
        view = root->AddComponent<SupportView>();
        view->isSubPanel = true;
        view->booleanAttributes.push_back({"btn_send", send, BooleanComponentRef::CreateSetter(*send)});
        view->booleanAttributes.push_back({"show_btn_back", back, BooleanComponentRef::CreateSetter(*back)});
        view->namedComponentRefs.push_back({"pages", pagesBinder});
        view->namedComponentRefs.push_back({"input_mail", mail});
        view->namedComponentRefs.push_back({"input_content", text});
    }
    ~SupportForm() { _engine.reset(); }

    // Activates the form and opens it with no sender and the recording toast callback.
    void Open()
    {
        view->GetGameObject()->SetActive(true);
        view->OnOpen(Args(nullptr, engine::Value::FromAny(FlyWords())));
    }
    SupportView::FlyWordAction FlyWords()
    {
        return [words = _words](const std::string& word) { words->push_back(word); };
    }
    // Page 1 with both fields filled, ready to send.
    void Fill(int reportType = 2, std::string contact = "player@example.test", std::string message = "It broke")
    {
        view->Report(reportType);
        view->SetContactEmail(std::move(contact));
        view->SetContent(std::move(message));
    }

    int ShownPage() const
    {
        int shown = -1;
        for (std::size_t i = 0; i < _pages.size(); ++i)
            if (_pages[i]->ActiveSelf())
                shown = shown == -1 ? static_cast<int>(i) : -2;
        return shown;
    }
    const std::vector<std::string>& Words() const { return *_words; }
    const std::vector<ExceptionLog>& Records() const { return _manager->ExceptionInfoCache().exceptionLogs; }

    // Polls the engine until `done` holds; false after `limit`.
    bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(30))
    {
        return gctest::PollUntil(done, [this] { _engine->Tick(0.0f); }, limit);
    }
    // Until the send button is available again or the message was accepted.
    bool WaitForOutcome()
    {
        return PumpUntil([this] { return send->Interactable() || view->IsSent(); });
    }

    engine::Engine& Engine() { return *_engine; }

    engine::Ref<SupportView> view;
    engine::Ref<engine::ui::Button> send;
    engine::Ref<engine::ui::Button> back;
    engine::Ref<engine::ui::InputField> mail;
    engine::Ref<engine::ui::InputField> text;

private:
    TempDir _dir;
    TestSettings _settings {_dir};
    std::unique_ptr<engine::Engine> _engine;
    engine::Ref<ExceptionLogManager> _manager;
    std::vector<engine::Ref<engine::GameObject>> _pages;
    std::shared_ptr<std::vector<std::string>> _words = std::make_shared<std::vector<std::string>>();
};

} // namespace GameCore::test
