#pragma once
// A timeline child that works like a key frame: at its time on the timeline it sets a list of
// properties of other objects at once (no interpolation), and when the timeline is rewound past
// that time it puts back the values that were there before. Each entry becomes a property scope
// when the frame's tween is made; a scope stores the start value as it opens and restores it as it
// closes. Scopes hold their targets through Refs: a target destroyed in between is skipped with a
// warning.
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "Plugins/TweenTimeline/Runtime/ITweenAnimation.h"
#include "engine/core/Behaviour.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/tween/Sequence.h"

namespace engine::ui {
class RectTransform;
}

namespace Kestro {

// A frame entry whose target is of the wrong kind for its property.
class InvalidCastError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
// A frame entry whose property or target kind a frame cannot set.
class NotImplementedError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TweenFrame : public engine::Behaviour, public ITweenAnimation {
public:
    struct FrameProperty {
        enum class PropertyType { None = 0, Position = 1, LocalPosition = 2, Scale = 3, Fade = 4, Color = 5, Active = 6, Enabled = 7, Pivot = 8 };

        engine::Ref<engine::GameObject> TargetGameObject;
        engine::Ref<engine::Component> Target;
        PropertyType Property = PropertyType::None;
        bool IsRelative = false;
        engine::Vector3 EndValueVector3;
        engine::Vector2 EndValueVector2;
        float EndValueFloat = 0;
        engine::Color EndValueColor;
        bool OptionalBool = false;
    };
    using PropertyType = FrameProperty::PropertyType;

    class PropertyScope {
    public:
        explicit PropertyScope(std::shared_ptr<const FrameProperty> property) : Property(std::move(property)) { }
        virtual ~PropertyScope() = default;
        virtual void Open() = 0;
        virtual void Close() = 0;

        const std::shared_ptr<const FrameProperty> Property;
    };

    static constexpr const char* ICON_FRAME = "iVBORw0KGgoAAAANSUhEUgAAABgAAAAYCAYAAADgdz34AAAAYklEQVR42mNgGFHg/xGH/yBMU8NpYgnc4Cc9EExNSzAMp6YlOA2nhiUEDafEEqINJ8cSkg0nxRKyDSfGEooNJ2QJzS2geRDRJZLpkkzpktHoUlTQpbCjS3FNlwqHLlXmoAUA74vSl54w0jIAAAAASUVORK5CYII=";

    std::string id;
    float delay = 0;
    // A new component starts with one empty slot; empty slots are skipped with a warning.
    std::vector<std::shared_ptr<FrameProperty>> properties {nullptr};
    engine::tween::SequencePtr tween;

    const std::vector<std::shared_ptr<FrameProperty>>& Properties() const { return properties; }

    // Moves the rectangle's pivot and puts it back at its world position (under a UI-rectangle
    // parent, shifted by the pivot's move scaled as the rectangle's world scale).
    static void SetPivot(engine::ui::RectTransform& rect, engine::Vector2 newPivot);

    static void RegisterFields(engine::FieldTable<TweenFrame>& table);

    engine::tween::TweenPtr CreateTween(bool regenerateIfExists, bool andPlay) override;
    float Delay() const override { return delay; }
    void SetDelay(float value) override { delay = value; }
    float Duration() const override { return 0; }
    int Loops() const override { return 0; }
    bool IsValid() const override { return true; }
    bool IsActive() const override { return true; }
    bool IsFrom() const override { return false; }
    bool AllowEditorCallbacks() const override { return true; }
    bool CallbackView() const override { return true; }
    std::shared_ptr<engine::Texture2D> CustomIcon() const override;
    std::string Label() const override { return id.empty() ? "<i>Frame</i>" : id; }
    engine::Component& Component() override { return *this; }
    engine::tween::TweenPtr CreateEditorPreview() override { return CreateTween(true, false); }
    std::vector<engine::Ref<engine::Object>> Targets() const override;

private:
    std::unique_ptr<PropertyScope> MakeScope(const std::shared_ptr<FrameProperty>& entry) const;
};

} // namespace Kestro
