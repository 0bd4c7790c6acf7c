#pragma once
// Attributes shown on a text of the text renderer.
#include "ScriptsGameCore/Components/TextShowingSetter.h"
#include "engine/text/UIText.h"

namespace GameCore {

class RichTextAttributeSetter : public TextShowingSetter<engine::text::UIText> { };

} // namespace GameCore
