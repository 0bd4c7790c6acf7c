#pragma once
// Making tweens on the current engine: value tweens from a getter and a setter, sequences, the
// transform shortcuts, and killing by target. Every tween made here is a root tween that starts
// playing in the next animation phase.
//
//     auto seq = Tweens::Sequence();
//     seq->Append(Tweens::LocalMoveY(transform, 2.0f, 0.3f)).AppendInterval(1.2f).AppendCallback(done);
//     seq->SetLink(Ref<GameObject>(&gameObject));
#include <memory>

#include "engine/core/Engine.h"
#include "engine/core/Transform.h"
#include "engine/tween/Sequence.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/Tweener.h"

namespace engine::tween {

class Tweens {
public:
    static TweenManager& Manager() { return Engine::Current().Service<TweenManager>(); }

    template<class T>
    static TweenerPtr<T> To(typename Tweener<T>::Getter getter, typename Tweener<T>::Setter setter, T endValue,
        float duration)
    {
        auto tween = std::make_shared<Tweener<T>>(std::move(getter), std::move(setter), endValue, duration);
        Manager().Add(tween);
        return tween;
    }

    static SequencePtr Sequence();

    // Shortcuts on a transform; the transform is the target, so the tween dies with it.
    static TweenerPtr<Vector3> Scale(Transform& transform, Vector3 endValue, float duration);
    static TweenerPtr<Vector3> Scale(Transform& transform, float endValue, float duration);
    static TweenerPtr<Vector3> Move(Transform& transform, Vector3 endValue, float duration);
    static TweenerPtr<Vector3> LocalMove(Transform& transform, Vector3 endValue, float duration);
    static TweenerPtr<float> LocalMoveX(Transform& transform, float endValue, float duration);
    static TweenerPtr<float> LocalMoveY(Transform& transform, float endValue, float duration);

    // Kills the root tweens whose target is `target`; returns how many.
    static int Kill(const Object& target, bool complete = false);
};

} // namespace engine::tween
