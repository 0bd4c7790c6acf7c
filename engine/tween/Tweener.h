#pragma once
// A tween of one value from its start to an end value, read and written through a getter and a
// setter. The start value is read when the tween first leaves its delay (so a tween made now that
// starts later begins where the value is then) and kept for every restart and loop.
#include <functional>
#include <memory>

#include "engine/core/Math.h"
#include "engine/tween/Tween.h"

namespace engine::tween {

template<class T> class Tweener final : public Tween {
public:
    using Getter = std::function<T()>;
    using Setter = std::function<void(const T&)>;

    Tweener(Getter getter, Setter setter, T endValue, float duration)
        : end_(endValue), setter_(std::move(setter)), getter_(std::move(getter))
    {
        duration_ = duration > 0 && duration < kInfiniteDuration ? duration : 0;
    }

    // The end value counts from the start value.
    Tweener& SetRelative(bool relative = true)
    {
        relative_ = relative;
        return *this;
    }
    // Starts at `from` instead of the value read at start-up.
    Tweener& From(T from)
    {
        from_ = from;
        hasFrom_ = true;
        return *this;
    }

    const T& StartValue() const { return start_; }
    const T& EndValue() const { return end_; }

protected:
    void Startup() override
    {
        if (captured_)
            return;
        captured_ = true;
        start_ = hasFrom_ ? from_ : getter_();
        if (relative_)
            end_ = start_ + end_;
    }

    void ApplyLoopPosition(float position) override
    {
        float k = duration_ > 0 ? Evaluate(ease_, position / duration_) : 1.0f;
        setter_(start_ + (end_ - start_) * k);
    }

    void RewindContent() override
    {
        if (captured_)
            setter_(start_);
    }

private:
    // Read every frame first.
    T start_ {};
    T end_ {};
    Setter setter_;
    bool captured_ = false;
    bool hasFrom_ = false;
    bool relative_ = false;
    T from_ {};
    Getter getter_;
};

template<class T> using TweenerPtr = std::shared_ptr<Tweener<T>>;

} // namespace engine::tween
