#pragma once
// Attributes shown on a UI text.
#include "ScriptsGameCore/Components/TextShowingSetter.h"
#include "engine/ui/Text.h"

namespace GameCore {

class TextAttributeSetter : public TextShowingSetter<engine::ui::Text> { };

} // namespace GameCore
