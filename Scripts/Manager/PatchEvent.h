#pragma once
// An event of the patch flow: a list of handlers that anyone may add and remove, and that only
// PatchManager raises. Each handler may carry the name of its method, which the flow's guarded
// call reports when that handler throws (C++ cannot tell a member function's name at run time).
//
// Raising calls a snapshot, so a handler may add or remove handlers (its own included) while it
// runs; Remove takes out the last registration equal to the given delegate.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Connection.h"
#include "engine/core/Delegate.h"

namespace GameCore {

class PatchManager;

template<class Sig> class PatchEvent;

template<class R, class... Args> class PatchEvent<R(Args...)> {
public:
    using Handler = engine::Delegate<R(Args...)>;
    struct Entry {
        Handler handler;
        std::string name;
        std::uint64_t registration = 0;
    };
    using List = std::vector<Entry>;

    PatchEvent() = default;
    PatchEvent(const PatchEvent&) = delete;
    PatchEvent& operator=(const PatchEvent&) = delete;

    void Add(Handler handler, std::string name = {})
    {
        if (handler) {
            Append({std::move(handler), std::move(name), 0});
        }
    }
    void Remove(const Handler& handler)
    {
        const List& entries = *_state->entries;
        for (std::size_t i = entries.size(); i-- > 0;) {
            if (entries[i].handler == handler) {
                EraseAt(*_state, i);
                return;
            }
        }
    }
    // Registered until the Connection is dropped, so a subscriber that keeps it as a member is
    // never called after it is gone.
    [[nodiscard]] engine::Connection Connect(Handler handler, std::string name = {})
    {
        if (!handler) {
            return {};
        }
        const std::uint64_t id = ++_state->lastRegistration;
        Append({std::move(handler), std::move(name), id});
        return engine::Connection([weak = std::weak_ptr<State>(_state), id] {
            std::shared_ptr<State> state = weak.lock();
            if (!state) {
                return;
            }
            const List& entries = *state->entries;
            for (std::size_t i = 0; i < entries.size(); ++i) {
                if (entries[i].registration == id) {
                    EraseAt(*state, i);
                    return;
                }
            }
        });
    }
    PatchEvent& operator+=(Handler handler)
    {
        Add(std::move(handler));
        return *this;
    }
    PatchEvent& operator-=(const Handler& handler)
    {
        Remove(handler);
        return *this;
    }

    std::size_t Count() const { return _state->entries->size(); }

private:
    friend class PatchManager;

    struct State {
        std::shared_ptr<const List> entries = std::make_shared<const List>();
        std::uint64_t lastRegistration = 0;
    };

    std::shared_ptr<const List> Snapshot() const { return _state->entries; }
    void Clear() { _state->entries = std::make_shared<const List>(); }

    void Append(Entry entry)
    {
        auto next = std::make_shared<List>(*_state->entries);
        next->push_back(std::move(entry));
        _state->entries = std::move(next);
    }
    static void EraseAt(State& state, std::size_t index)
    {
        auto next = std::make_shared<List>(*state.entries);
        next->erase(next->begin() + static_cast<std::ptrdiff_t>(index));
        state.entries = std::move(next);
    }

    std::shared_ptr<State> _state = std::make_shared<State>();
};

} // namespace GameCore
