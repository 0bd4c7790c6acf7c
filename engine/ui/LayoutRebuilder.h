#pragma once
// Immediate layout of a subtree: every enabled layout group in it, parents before children, so a
// nested group lays out inside the size its parent gave it.
namespace engine::ui {

class RectTransform;

class LayoutRebuilder {
public:
    static void ForceRebuildLayoutImmediate(RectTransform& root);
};

} // namespace engine::ui
