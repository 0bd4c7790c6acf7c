#pragma once
// An intrusive doubly linked list. Taking a node out is O(1), and a node that is destroyed takes
// itself out of whichever list holds it. The scheduler keeps its waiters and timers in such lists
// (also the local list of a pass in progress), and signals keep their callbacks in one: that is what
// makes destroying a suspended coroutine frame, or a registration, safe at any moment.
#include <cstddef>

namespace engine::detail {

class NodeList;

class ListNode {
public:
    ListNode() = default;
    // Awaiters may be moved before they suspend; a node is only ever linked after that, so a moved
    // node starts unlinked.
    ListNode(ListNode&&) noexcept { }
    ListNode(const ListNode&) = delete;
    ListNode& operator=(const ListNode&) = delete;
    ListNode& operator=(ListNode&&) = delete;
    virtual ~ListNode() { Unlink(); }

    bool IsLinked() const { return list_ != nullptr; }
    bool IsIn(const NodeList& list) const { return list_ == &list; }
    void Unlink();

private:
    friend class NodeList;
    NodeList* list_ = nullptr;
    ListNode* prev_ = nullptr;
    ListNode* next_ = nullptr;
};

class NodeList {
public:
    NodeList() = default;
    NodeList(const NodeList&) = delete;
    NodeList& operator=(const NodeList&) = delete;
    ~NodeList() { Clear(); }

    // Takes the node out of any other list first.
    void PushBack(ListNode& node);
    ListNode* PopFront();
    void Remove(ListNode& node);
    // Moves every node of `other`, in order, to the back / the front of this list.
    void AppendAll(NodeList& other);
    void PrependAll(NodeList& other);
    // Unlinks every node (they stay alive; they just belong to no list any more).
    void Clear();

    bool Empty() const { return head_ == nullptr; }
    std::size_t Size() const { return size_; }

private:
    ListNode* head_ = nullptr;
    ListNode* tail_ = nullptr;
    std::size_t size_ = 0;
};

} // namespace engine::detail
