/*
 * Keeps the callback list copy-on-write: Run holds a second reference to the list, and a use count
 * above one sends a change to a separate list instead of the one being iterated.
 */
#include "ScriptsGameCore/Components/BinderChain.h"

#include <utility>

namespace GameCore {

std::vector<BinderChain::Entry>& BinderChain::Writable()
{
    if (entries_.use_count() > 1)
        entries_ = std::make_shared<std::vector<Entry>>(*entries_);
    return *entries_;
}

void BinderChain::Append(std::shared_ptr<Callback> callback, const void* identity)
{
    Writable().push_back({std::move(callback), identity});
}

void BinderChain::RemoveLast(const void* identity)
{
    const auto& entries = *entries_;
    for (std::size_t i = entries.size(); i-- > 0;) {
        if (entries[i].identity == identity) {
            auto& writable = Writable();
            // Writable may have switched to a copy, but the copy keeps the order, so index i still
            // names the same entry.
            writable.erase(writable.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
    }
}

void BinderChain::Run()
{
    std::shared_ptr<const std::vector<Entry>> snapshot = entries_;
    for (const Entry& entry : *snapshot)
        entry.callback->Run();
}

void BinderChain::Clear()
{
    if (entries_.use_count() > 1)
        entries_ = std::make_shared<std::vector<Entry>>();
    else
        entries_->clear();
}

} // namespace GameCore
