/*
 * Relinks pointers held in the nodes themselves, so nothing is allocated. Unlink, PopFront and
 * Clear all go through Remove, which trusts the node's list pointer; splices must therefore keep
 * that pointer current.
 */
#include "engine/async/detail/NodeList.h"

namespace engine::detail {

void ListNode::Unlink()
{
    if (list_)
        list_->Remove(*this);
}

void NodeList::PushBack(ListNode& node)
{
    // A node already in this list moves to the back.
    node.Unlink();
    node.list_ = this;
    node.prev_ = tail_;
    node.next_ = nullptr;
    if (tail_)
        tail_->next_ = &node;
    else
        head_ = &node;
    tail_ = &node;
    ++size_;
}

ListNode* NodeList::PopFront()
{
    ListNode* node = head_;
    if (node)
        Remove(*node);
    return node;
}

void NodeList::Remove(ListNode& node)
{
    if (node.list_ != this)
        return;
    if (node.prev_)
        node.prev_->next_ = node.next_;
    else
        head_ = node.next_;
    if (node.next_)
        node.next_->prev_ = node.prev_;
    else
        tail_ = node.prev_;
    node.list_ = nullptr;
    node.prev_ = node.next_ = nullptr;
    --size_;
}

void NodeList::AppendAll(NodeList& other)
{
    if (&other == this || other.Empty())
        return;
    // Makes splicing linear in the length of `other`.
    for (ListNode* node = other.head_; node; node = node->next_)
        node->list_ = this;
    other.head_->prev_ = tail_;
    if (tail_)
        tail_->next_ = other.head_;
    else
        head_ = other.head_;
    tail_ = other.tail_;
    size_ += other.size_;
    other.head_ = other.tail_ = nullptr;
    other.size_ = 0;
}

void NodeList::PrependAll(NodeList& other)
{
    if (&other == this)
        return;
    // With this = [3] and other = [1, 2], other becomes [1, 2, 3], then everything moves back
    // here.
    other.AppendAll(*this);
    AppendAll(other);
}

void NodeList::Clear()
{
    while (head_)
        Remove(*head_);
}

} // namespace engine::detail
