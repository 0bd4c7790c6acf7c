#pragma once
// A list of delegates. Invoke calls a snapshot taken when it starts, so handlers may add or remove
// handlers (their own included) while it runs; Remove takes out the LAST registration equal to the
// given delegate, matching the multicast semantics the system was written against.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/Connection.h"
#include "engine/core/Delegate.h"

namespace engine {

template<class... Args>
class Event {
public:
    using DelegateType = Delegate<void(Args...)>;

    Event() = default;
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    void Add(DelegateType handler)
    {
        if (handler)
            state_->entries.push_back({std::move(handler), 0});
    }

    void Remove(const DelegateType& handler)
    {
        auto& entries = state_->entries;
        for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
            if (it->handler == handler) {
                entries.erase(std::next(it).base());
                return;
            }
        }
    }

    // Registers `handler` until the returned Connection is dropped or disconnected.
    [[nodiscard]] Connection Connect(DelegateType handler)
    {
        if (!handler)
            return {};
        std::uint64_t id = ++state_->lastRegistration;
        state_->entries.push_back({std::move(handler), id});
        std::weak_ptr<State> weak = state_;
        return Connection([weak, id] {
            auto state = weak.lock();
            if (!state)
                return;
            auto& entries = state->entries;
            auto it = std::find_if(entries.begin(), entries.end(), [id](const Entry& e) { return e.registration == id; });
            if (it != entries.end())
                entries.erase(it);
        });
    }

    bool Contains(const DelegateType& handler) const
    {
        const auto& entries = state_->entries;
        return std::any_of(entries.begin(), entries.end(), [&](const Entry& e) { return e.handler == handler; });
    }

    void Invoke(Args... args) const
    {
        if (state_->entries.empty())
            return;
        auto snapshot = state_->entries;
        for (const auto& entry : snapshot)
            entry.handler(args...);
    }

    void operator()(Args... args) const { Invoke(std::forward<Args>(args)...); }
    Event& operator+=(DelegateType handler)
    {
        Add(std::move(handler));
        return *this;
    }
    Event& operator-=(const DelegateType& handler)
    {
        Remove(handler);
        return *this;
    }

    void Clear() { state_->entries.clear(); }
    std::size_t Count() const { return state_->entries.size(); }

private:
    struct Entry {
        DelegateType handler;
        std::uint64_t registration;
    };
    struct State {
        std::vector<Entry> entries;
        std::uint64_t lastRegistration = 0;
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace engine
