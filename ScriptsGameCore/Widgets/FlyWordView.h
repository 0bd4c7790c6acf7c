#pragma once
// The toast view: shows a short text that rises 150 units into place while fading in over 0.3 s,
// stays 1.2 s and vanishes at once. A word that begins with "ID_" is an entry key of the view's
// localized text; any other word is shown through the entry "ID_DYNAMIC_TEXT" as its variable "0".
// Each call cuts the toast that is showing and starts again from the beginning; at the end only
// the text's object is deactivated, the view stays. The view need not be opened through the UI
// manager: ShowFlyWord resolves its text itself.
//
// The text is the binder's named component "text_fly_word" (a text-rendering UI text); the same
// name as a text attribute writes the word. A view whose template lacks the text warns and shows
// nothing.
#include <string>
#include <vector>

#include "ScriptsGameCore/UI/UIViewBase.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Value.h"
#include "engine/tween/Sequence.h"

namespace engine::text {
class UIText;
}

namespace GameCore {

class FlyWordView : public UIViewBase {
public:
    void ShowFlyWord(const std::string& word);
    void OnOpen(const OpenArgs& openArgs) override;

    // The toast's sequence while one shows; none before the first.
    const engine::tween::SequencePtr& CurrentSequence() const { return _sequence; }

private:
    void ResolveText();

    engine::Ref<engine::text::UIText> _textFlyWord;
    engine::Vector3 _startPos;
    engine::tween::SequencePtr _sequence;
    bool _isInit = false;
};

} // namespace GameCore
