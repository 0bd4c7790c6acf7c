/*
 * Builds the transform tweens from small getter and setter pairs. OnTransform wraps each pair in a
 * check that the transform still exists, and Tweens::To registers the result with the current
 * engine's manager, so a returned tween runs without a further call. Kill finds such tweens again
 * by the transform they were given as target.
 */
#include "engine/tween/Tweens.h"

namespace engine::tween {
namespace {

// A value tween on one part of a transform, which holds the transform only through a Ref.
template<class T, class Get, class Set>
TweenerPtr<T> OnTransform(Transform& transform, T endValue, float duration, Get get, Set set)
{
    // The lambdas live as long as the tween, which can be longer than the transform. Once it is
    // gone, the getter yields a default value and the setter does nothing.
    Ref<Transform> ref(&transform);
    // The getter is not called here but at the tween's start-up, so a delayed tween begins from
    // the value at that time.
    auto tween = Tweens::To<T>([ref, get] { return ref ? get(*ref.Get()) : T {}; },
        [ref, set](const T& v) {
            if (Transform* t = ref.Get())
                set(*t, v);
        },
        endValue, duration);
    // The target is the transform itself and is matched by address, so killing by its game object
    // or another component does not find this tween.
    tween->SetTarget(Ref<Object>(&transform));
    return tween;
}

} // namespace

SequencePtr Tweens::Sequence()
{
    // The namespace is needed because inside this class plain `Sequence` names this function.
    auto sequence = std::make_shared<tween::Sequence>();
    // Registered while still empty; the caller appends its content afterwards.
    Manager().Add(sequence);
    return sequence;
}

TweenerPtr<Vector3> Tweens::Scale(Transform& transform, Vector3 endValue, float duration)
{
    return OnTransform<Vector3>(
        transform, endValue, duration, [](Transform& t) { return t.LocalScale(); },
        [](Transform& t, const Vector3& v) { t.SetLocalScale(v); });
}

TweenerPtr<Vector3> Tweens::Scale(Transform& transform, float endValue, float duration)
{
    // One number for all three axes: 2 becomes (2, 2, 2).
    return Scale(transform, Vector3 {endValue, endValue, endValue}, duration);
}

TweenerPtr<Vector3> Tweens::Move(Transform& transform, Vector3 endValue, float duration)
{
    return OnTransform<Vector3>(
        transform, endValue, duration, [](Transform& t) { return t.Position(); },
        [](Transform& t, const Vector3& v) { t.SetPosition(v); });
}

TweenerPtr<Vector3> Tweens::LocalMove(Transform& transform, Vector3 endValue, float duration)
{
    return OnTransform<Vector3>(
        transform, endValue, duration, [](Transform& t) { return t.LocalPosition(); },
        [](Transform& t, const Vector3& v) { t.SetLocalPosition(v); });
}

TweenerPtr<float> Tweens::LocalMoveX(Transform& transform, float endValue, float duration)
{
    return OnTransform<float>(
        transform, endValue, duration, [](Transform& t) { return t.LocalPosition().x; },
        [](Transform& t, const float& x) {
            // The whole position is read again at each write and one axis replaced, so a
            // LocalMoveY running on the same transform keeps its own changes. A captured position
            // would undo them.
            Vector3 p = t.LocalPosition();
            p.x = x;
            t.SetLocalPosition(p);
        });
}

TweenerPtr<float> Tweens::LocalMoveY(Transform& transform, float endValue, float duration)
{
    return OnTransform<float>(
        transform, endValue, duration, [](Transform& t) { return t.LocalPosition().y; },
        [](Transform& t, const float& y) {
            // Same read and replace as in LocalMoveX, here keeping x and z.
            Vector3 p = t.LocalPosition();
            p.y = y;
            t.SetLocalPosition(p);
        });
}

int Tweens::Kill(const Object& target, bool complete)
{
    // With no manager there are no tweens to kill, so the count is 0.
    auto* manager = Engine::Current().FindService<TweenManager>();
    return manager ? manager->KillTarget(&target, complete) : 0;
}

} // namespace engine::tween
