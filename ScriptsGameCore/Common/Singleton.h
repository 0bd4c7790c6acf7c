#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ScriptsGameCore/Common/SingletonPrefabAttribute.h"
#include "engine/async/Awaiters.h"
#include "engine/async/Task.h"
#include "engine/content/Content.h"
#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Ref.h"
#include "engine/core/TypeName.h"

namespace GameCore {

template<class T = void> class Singleton;

// The non-generic base of every manager: owns the one process-wide quitting flag, which the
// application-quit hook of any live manager sets and nothing resets.
template<> class Singleton<void> : public engine::Behaviour {
public:
    static bool Quitting() { return _quitting; }

protected:
    void OnApplicationQuit() override;

private:
    static inline bool _quitting = false;
};

// A manager reached through a static accessor that exists at most once per type: found in the
// scene, instantiated from the object template its SingletonPrefabAttribute names, or created
// bare. `T` is the deriving manager itself (CRTP). Static state is per closed type and lives for
// the process, like the rest of the engine's static state.
template<class T> class Singleton : public Singleton<void> {
public:
    // The registered instance, found or created on first use; none while quitting and while an
    // asynchronous creation of the type runs.
    static engine::Ref<T> Instance();

    // The registered instance without creating or initialising anything.
    static engine::Ref<T> TryGetInstance(bool tryFindInScene);

    static bool IsValid() { return static_cast<bool>(_instance) && !Quitting(); }
    static bool IsInstanceReady() { return _isInstanceReady; }

    // Starts the creation without blocking. Without an object template the instance exists and is
    // initialised when the call returns.
    static void CreateInstanceAsync();

    // Ends once IsInstanceReady holds; waits first for a running template load. It never creates
    // the instance: start CreateInstanceAsync or read Instance before waiting.
    static engine::Task<void> WaitForInstanceReady();

    static void BlockAndWaitForInstanceReady() { }

    // `_persistent` is authored per object; a manager with fields of its own calls
    // table.Inherit<Singleton<T>>() first.
    static void RegisterFields(engine::FieldTable<Singleton>& table)
    {
        table.Field("_persistent", &Singleton::_persistent);
    }

protected:
    Singleton() = default;

    // Also records the readiness on the registered component, so that the component, once found
    // and registered again after a registration was cleared, reports what it last reported. A
    // readiness reported while no component is registered is the latest word: the component that
    // is registered next, if it has already run Initialize, takes it over.
    static void SetIsInstanceReady(bool ready);

    void OnDestroy() override;
    virtual void OnAwake() { }
    virtual bool Initialize() { return true; }
    virtual void WaitForReady() { }

    bool _persistent = true;

private:
    void Awake() override;

    static std::string kFullTypeName() { return "Singleton<" + engine::TypeName<T>() + ">"; }
    static std::string kInstanceName() { return "[Singleton]" + engine::TypeName<T>(); }
    static std::string Prefix() { return "[" + kFullTypeName(); }

    static engine::Ref<T> FindInstance();
    static engine::Ref<T> CreateInstance();
    static engine::Ref<T> CreateBareInstance();
    static engine::Ref<T> InstantiateFromTemplate(
        const engine::content::AsyncOperationHandle<engine::GameObject>& handle);
    static void InitializeInstance();
    static void OnPrefabLoaded(engine::content::AsyncOperationHandle<engine::GameObject> handle);

    static inline engine::Ref<T> _instance;
    static inline bool _isInstanceReady = false;
    static inline bool _isLoadingInstance = false;
    static inline engine::content::AsyncOperationHandle<engine::GameObject> _prefabLoadHandle;
    static inline std::optional<bool> _readinessReportedUnregistered;

    bool _hasCalledInitialization = false;
    bool _lastReadiness = false;
};

template<class T> engine::Ref<T> Singleton<T>::Instance()
{
    if (Quitting())
        return nullptr;
    if (_instance)
        return _instance;

    _instance = FindInstance();
    if (!_instance)
        _instance = CreateInstance();
    if (!_instance)
        return nullptr;

    InitializeInstance();
    return _instance;
}

template<class T> engine::Ref<T> Singleton<T>::TryGetInstance(bool tryFindInScene)
{
    if (Quitting())
        return nullptr;
    if (!_instance && tryFindInScene)
        _instance = FindInstance();
    return _instance;
}

template<class T> engine::Ref<T> Singleton<T>::FindInstance()
{
    std::vector<engine::Ref<T>> found = engine::FindObjectsOfType<T>();
    if (found.empty())
        return nullptr;
    if (found.size() > 1) {
        engine::Log::Warning("[" + kFullTypeName() + "] There should never be more than one Singleton of type "
            + engine::TypeName<T>() + " in the scene, but " + std::to_string(found.size())
            + " were found. The first instance found will be used, and all others will be destroyed.");
        for (std::size_t i = 1; i < found.size(); ++i)
            engine::Object::Destroy(found[i].Get());
    }
    return found.front();
}

template<class T> engine::Ref<T> Singleton<T>::CreateInstance()
{
    if (_isLoadingInstance) {
        engine::Log::Error(Prefix() + "] An instance is creating by calling CreateInstanceAsync but not finished yet.");
        return nullptr;
    }
    engine::Log::Info(Prefix()
        + "] An instance is needed in the scene and no existing instances were found, so a new instance "
          "will be created.");
    if constexpr (SingletonPrefabOf<T>::kDeclared) {
        const std::string address {SingletonPrefabOf<T>::kAttribute.address};
        engine::Log::Info(Prefix() + "] Load from prefab: " + address);
        if (_prefabLoadHandle.IsValid())
            engine::content::Content::Release(_prefabLoadHandle);
        _prefabLoadHandle = engine::content::Content::LoadAssetAsync<engine::GameObject>(address);
        _prefabLoadHandle.WaitForCompletion();
        if (engine::Ref<T> created = InstantiateFromTemplate(_prefabLoadHandle))
            return created;
    }
    return CreateBareInstance();
}

template<class T> engine::Ref<T> Singleton<T>::CreateBareInstance()
{
    engine::Ref<engine::GameObject> object = engine::GameObject::Create(kInstanceName());
    return object->template AddComponent<T>();
}

// A template is expected to carry a T; one that does not is a content fault, reported clearly,
// and the caller falls back to a bare instance so the manager still exists.
template<class T>
engine::Ref<T> Singleton<T>::InstantiateFromTemplate(
    const engine::content::AsyncOperationHandle<engine::GameObject>& handle)
{
    if (handle.Status() != engine::content::AsyncOperationStatus::Succeeded)
        return nullptr;
    engine::Ref<engine::GameObject> original = handle.Result();
    if (!original) {
        engine::Log::Error(
            Prefix() + "] The prefab " + handle.DebugName() + " loaded no object; a bare instance is created instead.");
        return nullptr;
    }
    engine::Ref<engine::GameObject> copy = engine::Instantiate(*original);
    copy->SetName(kInstanceName());
    // A manager on a child of the template is adopted: it registered and initialised itself while
    // the copy woke, and destroying the copy now would clear that registration (and release the
    // template) under the bare instance that would replace it.
    if (_instance && _instance->GetTransform().IsChildOf(copy->GetTransform()))
        return _instance;
    engine::Ref<T> component = copy->template GetComponentInChildren<T>(true);
    if (component)
        return component;
    engine::Log::Error(Prefix() + "] The prefab " + handle.DebugName() + " has no " + engine::TypeName<T>()
        + " component; a bare instance is created instead.");
    engine::Object::Destroy(copy.Get());
    return nullptr;
}

template<class T> void Singleton<T>::CreateInstanceAsync()
{
    if (_instance) {
        engine::Log::Warning(Prefix() + "] Instance already exists.");
        return;
    }
    if (_isLoadingInstance) {
        engine::Log::Warning(Prefix() + "] Instance is being created.");
        return;
    }
    if constexpr (SingletonPrefabOf<T>::kDeclared) {
        const std::string address {SingletonPrefabOf<T>::kAttribute.address};
        engine::Log::Info(Prefix() + "] Load from prefab: " + address);
        _isLoadingInstance = true;
        if (_prefabLoadHandle.IsValid())
            engine::content::Content::Release(_prefabLoadHandle);
        _prefabLoadHandle = engine::content::Content::LoadAssetAsync<engine::GameObject>(address);
        _prefabLoadHandle.Completed(&Singleton::OnPrefabLoaded);
        return;
    }
    _instance = CreateBareInstance();
    InitializeInstance();
}

template<class T> void Singleton<T>::OnPrefabLoaded(engine::content::AsyncOperationHandle<engine::GameObject> handle)
{
    _isLoadingInstance = false;
    if (Quitting()) {
        engine::content::Content::Release(handle);
        if (_prefabLoadHandle == handle)
            _prefabLoadHandle = {};
        engine::Log::Warning(Prefix() + "] Cancel creating instance from prefab because the application is quitting.");
        return;
    }
    if (_instance) {
        engine::content::Content::Release(handle);
        if (_prefabLoadHandle == handle)
            _prefabLoadHandle = {};
        engine::Log::Warning(Prefix() + "] Cancel creating instance from prefab because instance already exists.");
        return;
    }
    engine::Ref<T> created;
    if (handle.Status() == engine::content::AsyncOperationStatus::Succeeded) {
        created = InstantiateFromTemplate(handle);
    } else {
        engine::Log::Error(Prefix() + "] Failed to load prefab: " + handle.DebugName());
    }
    if (!created)
        created = CreateBareInstance();
    _instance = created;
    InitializeInstance();
}

template<class T> void Singleton<T>::InitializeInstance()
{
    Singleton& instance = *_instance.Get();
    const std::optional<bool> reported = std::exchange(_readinessReportedUnregistered, std::nullopt);
    if (instance._hasCalledInitialization) {
        if (reported)
            instance._lastReadiness = *reported;
        _isInstanceReady = instance._lastReadiness;
        return;
    }
    instance._hasCalledInitialization = true;
    SetIsInstanceReady(instance.Initialize());
}

template<class T> void Singleton<T>::SetIsInstanceReady(bool ready)
{
    _isInstanceReady = ready;
    if (_instance)
        static_cast<Singleton&>(*_instance.Get())._lastReadiness = ready;
    else
        _readinessReportedUnregistered = ready;
}

template<class T> void Singleton<T>::Awake()
{
    engine::Log::Info(Prefix() + "] Awake.");
    T* self = static_cast<T*>(this);
    if (!_instance) {
        _instance = engine::Ref<T>(self);
        InitializeInstance();
    } else if (_instance.Get() != self) {
        engine::Log::Warning("[" + kFullTypeName() + "] There should never be more than one Singleton of type "
            + engine::TypeName<T>() + " in the scene. The previous one will be destroied.");
        engine::Object::Destroy(_instance.Get());
        _instance = engine::Ref<T>(self);
    }
    if (_persistent)
        engine::Object::DontDestroyOnLoad(GetGameObject().Get());
    OnAwake();
}

template<class T> void Singleton<T>::OnDestroy()
{
    engine::Log::Info(Prefix() + "] OnDestroy.");
    _instance = nullptr;
    _isInstanceReady = false;
    if (_prefabLoadHandle.IsValid()) {
        engine::content::Content::Release(_prefabLoadHandle);
        _prefabLoadHandle = {};
    }
}

template<class T> engine::Task<void> Singleton<T>::WaitForInstanceReady()
{
    if (_prefabLoadHandle.IsValid() && !_prefabLoadHandle.IsDone())
        co_await _prefabLoadHandle;
    while (!_isInstanceReady)
        co_await engine::NextFrame();
}

} // namespace GameCore
