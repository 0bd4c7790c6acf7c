#pragma once
// Registers every UI component type, so that templates that arrive as content can name any of them
// even in a program whose own code mentions only a few (an unreferenced object file of a static
// library is not linked, and its registration with it).
namespace engine::ui {

void RegisterUiComponentTypes();

} // namespace engine::ui
