#pragma once
// An event that tells its owner when handlers come and go, so the owner does its work (keeping a
// table loaded, following locale switches) only while somebody listens. The owner's callback runs
// after every Connect, Add, Remove, Clear and after a Connection from Connect ends, with the new
// handler after an add (so the owner can give it the current value) and null otherwise; a
// Connection that outlives the event does nothing.
#include <functional>
#include <memory>
#include <utility>

#include "engine/core/Event.h"

namespace engine::localization {

template<class... Args> class ListenedEvent : public Event<Args...> {
public:
    using Base = Event<Args...>;
    using typename Base::DelegateType;

    using HandlersChanged = std::function<void(const DelegateType* added)>;

    explicit ListenedEvent(HandlersChanged onHandlersChanged)
        : self_(std::make_shared<ListenedEvent*>(this)), onHandlersChanged_(std::move(onHandlersChanged))
    {
    }
    ListenedEvent(const ListenedEvent&) = delete;
    ListenedEvent& operator=(const ListenedEvent&) = delete;
    ~ListenedEvent() { *self_ = nullptr; }

    [[nodiscard]] Connection Connect(DelegateType handler)
    {
        DelegateType added = handler;
        Connection inner = Base::Connect(std::move(handler));
        if (!inner.Connected())
            return inner;
        Notify(&added);
        return Connection(
            [weak = std::weak_ptr<ListenedEvent*>(self_), inner = std::make_shared<Connection>(std::move(inner))] {
                inner->Disconnect();
                if (auto self = weak.lock(); self && *self)
                    (*self)->Notify(nullptr);
            });
    }
    void Add(DelegateType handler)
    {
        if (!handler)
            return;
        DelegateType added = handler;
        Base::Add(std::move(handler));
        Notify(&added);
    }
    void Remove(const DelegateType& handler)
    {
        Base::Remove(handler);
        Notify(nullptr);
    }
    ListenedEvent& operator+=(DelegateType handler)
    {
        Add(std::move(handler));
        return *this;
    }
    ListenedEvent& operator-=(const DelegateType& handler)
    {
        Remove(handler);
        return *this;
    }
    void Clear()
    {
        Base::Clear();
        Notify(nullptr);
    }

private:
    void Notify(const DelegateType* added)
    {
        if (onHandlersChanged_)
            onHandlersChanged_(added);
    }

    std::shared_ptr<ListenedEvent*> self_;
    HandlersChanged onHandlersChanged_;
};

} // namespace engine::localization
