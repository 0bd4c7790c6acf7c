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

template<class... Args> class Event {
public:
    using DelegateType = Delegate<void(Args...)>;

    Event() = default;
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    void Add(DelegateType handler)
    {
        if (handler)
            Append(std::move(handler), 0);
    }

    void Remove(const DelegateType& handler)
    {
        const auto& entries = *state_->entries;
        for (std::size_t i = entries.size(); i-- > 0;) {
            if (entries[i].handler == handler) {
                EraseAt(i);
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
        Append(std::move(handler), id);
        std::weak_ptr<State> weak = state_;
        return Connection([weak, id] {
            auto state = weak.lock();
            if (!state)
                return;
            const auto& entries = *state->entries;
            for (std::size_t i = 0; i < entries.size(); ++i) {
                if (entries[i].registration == id) {
                    EraseAt(*state, i);
                    return;
                }
            }
        });
    }

    bool Contains(const DelegateType& handler) const
    {
        const auto& entries = *state_->entries;
        return std::any_of(entries.begin(), entries.end(), [&](const Entry& e) { return e.handler == handler; });
    }

    void Invoke(Args... args) const
    {
        // The list is copy-on-write: holding the current one is the snapshot.
        std::shared_ptr<const std::vector<Entry>> snapshot = state_->entries;
        for (const auto& entry : *snapshot)
            entry.handler(args...);
    }

    // Invoke that stops before the next handler once `proceed()` answers false, for a raiser that a
    // handler may dispose or destroy (`proceed` must not name the Event itself then).
    template<class Proceed> void InvokeWhile(const Proceed& proceed, Args... args) const
    {
        std::shared_ptr<const std::vector<Entry>> snapshot = state_->entries;
        for (const auto& entry : *snapshot) {
            if (!proceed())
                return;
            entry.handler(args...);
        }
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

    void Clear() { state_->entries = std::make_shared<const std::vector<Entry>>(); }
    std::size_t Count() const { return state_->entries->size(); }

private:
    struct Entry {
        DelegateType handler;
        std::uint64_t registration;
    };
    struct State {
        std::shared_ptr<const std::vector<Entry>> entries = std::make_shared<const std::vector<Entry>>();
        std::uint64_t lastRegistration = 0;
    };

    void Append(DelegateType handler, std::uint64_t registration)
    {
        auto next = std::make_shared<std::vector<Entry>>(*state_->entries);
        next->push_back({std::move(handler), registration});
        state_->entries = std::move(next);
    }
    static void EraseAt(State& state, std::size_t index)
    {
        auto next = std::make_shared<std::vector<Entry>>(*state.entries);
        next->erase(next->begin() + static_cast<std::ptrdiff_t>(index));
        state.entries = std::move(next);
    }
    void EraseAt(std::size_t index) { EraseAt(*state_, index); }

    std::shared_ptr<State> state_ = std::make_shared<State>();
};

} // namespace engine
