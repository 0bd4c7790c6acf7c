#pragma once
// A timeline child that nests another object's timeline at its time. Links must not form a cycle:
// a timeline that would reach itself through links contributes nothing, with a warning.
#include <memory>
#include <string>
#include <vector>

#include "Plugins/TweenTimeline/Runtime/ITweenAnimation.h"
#include "Plugins/TweenTimeline/Runtime/TweenTimeline.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/tween/TweenAnimation.h"

namespace Kestro {

class TweenLink : public engine::Behaviour, public ITweenAnimation {
public:
    // A uniform view of one child of a linked timeline.
    class IChild {
    public:
        virtual ~IChild() = default;
        virtual float Duration() const = 0;
        virtual int Loops() const = 0;
        virtual float Delay() const = 0;
        virtual bool IsActiveAndValid() const = 0;
        virtual float FullDuration() const { return Delay() + Duration() * static_cast<float>(Loops() > 1 ? Loops() : 1); }
        virtual engine::tween::TweenPtr CreateEditorPreview() const = 0;
        virtual std::vector<engine::Ref<engine::Object>> Targets() const = 0;
    };

    class Child final : public IChild {
    public:
        explicit Child(ITweenAnimation& animation) : animation_(animation) { }
        float Duration() const override { return animation_.Duration(); }
        int Loops() const override { return animation_.Loops(); }
        float Delay() const override { return animation_.Delay(); }
        bool IsActiveAndValid() const override { return animation_.IsActive() && animation_.IsValid(); }
        engine::tween::TweenPtr CreateEditorPreview() const override { return animation_.CreateEditorPreview(); }
        std::vector<engine::Ref<engine::Object>> Targets() const override { return animation_.Targets(); }

    private:
        ITweenAnimation& animation_;
    };

    class DOChild final : public IChild {
    public:
        explicit DOChild(engine::tween::TweenAnimation& animation) : animation_(animation) { }
        float Duration() const override { return animation_.duration; }
        int Loops() const override { return animation_.loops; }
        float Delay() const override { return animation_.delay; }
        bool IsActiveAndValid() const override { return animation_.isActive && animation_.isValid; }
        engine::tween::TweenPtr CreateEditorPreview() const override { return animation_.CreateEditorPreview(); }
        std::vector<engine::Ref<engine::Object>> Targets() const override
        {
            return {engine::Ref<engine::Object>(animation_.target.Get())};
        }

    private:
        engine::tween::TweenAnimation& animation_;
    };

    std::string id;
    engine::Ref<TweenTimeline> timeline;
    float delay = 0;

    static void RegisterFields(engine::FieldTable<TweenLink>& table);

    engine::tween::TweenPtr CreateTween(bool regenerateIfExists, bool andPlay) override;
    float Delay() const override { return delay; }
    void SetDelay(float value) override { delay = value; }
    float Duration() const override;
    int Loops() const override { return 0; }
    bool IsValid() const override { return static_cast<bool>(timeline); }
    bool IsActive() const override;
    bool IsFrom() const override { return false; }
    std::string Label() const override;
    engine::Component& Component() override { return *this; }
    engine::tween::TweenPtr CreateEditorPreview() override;
    std::vector<engine::Ref<engine::Object>> Targets() const override;

private:
    // The children of a timeline: ITweenAnimation components first tested, then authored tweens.
    static std::vector<std::unique_ptr<IChild>> Children(TweenTimeline& timeline);
    // True, with a warning, when following this link would come back to a timeline already on the
    // way (the link's own, or one being built or measured).
    bool ReachesItself(const char* operation) const;
};

} // namespace Kestro
