/*
 * Shows toasts by driving one text object again and again. ShowFlyWord stops the previous run,
 * puts the text at its starting pose, writes the word and builds a sequence that fades and lifts
 * it, waits and hides it. ResolveText has to run before that, as it finds the text and records its
 * resting position; OnOpen and ShowFlyWord both call it, and the first call does the work.
 */
#include "ScriptsGameCore/Widgets/FlyWordView.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/text/UIText.h"
#include "engine/tween/Tweens.h"

GC_REGISTER_COMPONENT(GameCore::FlyWordView)

namespace GameCore {
namespace {

constexpr const char* kTextName = "text_fly_word";
constexpr float kRiseDistance = 150.0f;
constexpr float kFadeInSeconds = 0.3f;
constexpr float kStaySeconds = 1.2f;

} // namespace

void FlyWordView::OnOpen(const std::vector<engine::Value>&) { ResolveText(); }

void FlyWordView::ResolveText()
{
    if (_isInit)
        return;
    // Set before the lookup, so a missing text is searched for only once; later toasts meet the
    // warning in ShowFlyWord instead.
    _isInit = true;
    _textFlyWord = GetNamedComponent<engine::text::UIText>(kTextName);
    if (!_textFlyWord) {
        engine::Log::Warning("FlyWordView \"" + GetGameObject()->GetName() + "\" has no text \"" + kTextName
            + "\"; its toasts are not shown");
        return;
    }
    // Read before any toast moves the text, or a position in mid-rise would become the resting
    // place.
    _startPos = _textFlyWord->GetTransform().LocalPosition();
    _textFlyWord->GetGameObject()->SetActive(false);
}

void FlyWordView::ShowFlyWord(const std::string& word)
{
    ResolveText();
    // An old sequence left running would reach its last callback and hide the new toast early.
    if (_sequence) {
        _sequence->Kill(false);
        _sequence = nullptr;
    }
    engine::text::UIText* text = _textFlyWord.Get();
    if (!text) {
        engine::Log::Warning("FlyWordView \"" + GetGameObject()->GetName() + "\" cannot show a toast without its text \""
            + kTextName + "\"");
        return;
    }
    engine::tween::Tweens::Kill(*text, false);

    engine::Transform& transform = text->GetTransform();
    // With a resting y of 40 the text starts at -110 and rises back to 40.
    transform.SetLocalPosition(_startPos + engine::Vector3 {0, -kRiseDistance, 0});
    text->SetColor({1, 1, 1, 0});
    text->GetGameObject()->SetActive(true);

    if (word.starts_with("ID_")) {
        Set(kTextName, word);
    } else {
        std::vector<engine::Value> variables;
        variables.emplace_back(std::string("0"));
        variables.emplace_back(word);
        Set(kTextName, std::string("ID_DYNAMIC_TEXT"), variables);
    }

    // The callbacks run later, when the text may already be gone, so they hold a Ref and test it
    // on each use.
    engine::Ref<engine::text::UIText> target = _textFlyWord;
    auto fade = engine::tween::Tweens::To<float>(
        [target] { return target ? target->GetColor().a : 0.0f; },
        [target](const float& alpha) {
            if (auto* t = target.Get()) {
                // The colour is read afresh so that only its alpha changes.
                engine::Color color = t->GetColor();
                color.a = alpha;
                t->SetColor(color);
            }
        },
        1.0f, kFadeInSeconds);
    fade->SetTarget(engine::Ref<engine::Object>(text));
    _sequence = engine::tween::Tweens::Sequence();
    // The move is joined to the fade, so the wait starts after 0.3 s and the text is hidden at 1.5
    // s.
    _sequence->Append(fade)
        .Join(engine::tween::Tweens::LocalMoveY(transform, _startPos.y, kFadeInSeconds))
        .AppendInterval(kStaySeconds)
        .AppendCallback([target] {
            if (target)
                target->GetGameObject()->SetActive(false);
        });
    _sequence->SetLink(GetGameObject());
}

} // namespace GameCore
