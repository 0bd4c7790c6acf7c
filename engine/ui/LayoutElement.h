#pragma once
// What a layout group should make of one child: its minimum, preferred and flexible sizes (-1: not
// set), or that it stays out of the layout altogether.
#include "engine/core/Behaviour.h"

namespace engine {
template<class T> class FieldTable;
}

namespace engine::ui {

class LayoutElement : public Behaviour {
public:
    bool IgnoreLayout() const { return ignoreLayout_; }
    void SetIgnoreLayout(bool value) { ignoreLayout_ = value; }
    float MinWidth() const { return minWidth_; }
    void SetMinWidth(float v) { minWidth_ = v; }
    float MinHeight() const { return minHeight_; }
    void SetMinHeight(float v) { minHeight_ = v; }
    float PreferredWidth() const { return preferredWidth_; }
    void SetPreferredWidth(float v) { preferredWidth_ = v; }
    float PreferredHeight() const { return preferredHeight_; }
    void SetPreferredHeight(float v) { preferredHeight_ = v; }
    float FlexibleWidth() const { return flexibleWidth_; }
    void SetFlexibleWidth(float v) { flexibleWidth_ = v; }
    float FlexibleHeight() const { return flexibleHeight_; }
    void SetFlexibleHeight(float v) { flexibleHeight_ = v; }

    // Serialized fields: ignoreLayout, minWidth, minHeight, preferredWidth, preferredHeight,
    // flexibleWidth, flexibleHeight.
    static void RegisterFields(FieldTable<LayoutElement>& table);

private:
    bool ignoreLayout_ = false;
    float minWidth_ = -1;
    float minHeight_ = -1;
    float preferredWidth_ = -1;
    float preferredHeight_ = -1;
    float flexibleWidth_ = -1;
    float flexibleHeight_ = -1;
};

} // namespace engine::ui
