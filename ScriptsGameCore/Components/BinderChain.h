#pragma once
// An ordered list of callbacks of a binder. A run calls the callbacks as the list stood when the run
// began: callbacks appended or removed meanwhile take effect from the next run, and a callback
// removed during the run stays alive until the run ends. Outside a run the list changes in place, so
// appending thousands of bindings stays linear.
#include <memory>
#include <vector>

namespace GameCore {

class BinderChain {
public:
    class Callback {
    public:
        virtual ~Callback() = default;
        virtual void Run() = 0;
    };

    // `identity` names the registration for RemoveLast; none for callbacks never removed alone.
    void Append(std::shared_ptr<Callback> callback, const void* identity = nullptr);
    // Takes out the last registration made with `identity`.
    void RemoveLast(const void* identity);
    void Run();
    void Clear();
    bool Empty() const { return entries_->empty(); }
    std::size_t Size() const { return entries_->size(); }

private:
    struct Entry {
        std::shared_ptr<Callback> callback;
        const void* identity;
    };

    // A running snapshot shares the list; a change then goes to a copy.
    std::vector<Entry>& Writable();

    std::shared_ptr<std::vector<Entry>> entries_ = std::make_shared<std::vector<Entry>>();
};

} // namespace GameCore
