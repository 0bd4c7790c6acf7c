#include "engine/async/detail/SchedulerNode.h"

#include "engine/async/Scheduler.h"

namespace engine::detail {

void SchedulerNode::Unlink()
{
    if (list_)
        list_->Remove(*this);
}

void NodeList::PushBack(SchedulerNode& node)
{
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

SchedulerNode* NodeList::PopFront()
{
    SchedulerNode* node = head_;
    if (node)
        Remove(*node);
    return node;
}

void NodeList::Remove(SchedulerNode& node)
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

void NodeList::Relabel(SchedulerNode* first)
{
    for (SchedulerNode* node = first; node; node = node->next_)
        node->list_ = this;
}

void NodeList::PrependAll(NodeList& other)
{
    if (&other == this || other.Empty())
        return;
    Relabel(other.head_);
    other.tail_->next_ = head_;
    if (head_)
        head_->prev_ = other.tail_;
    else
        tail_ = other.tail_;
    head_ = other.head_;
    size_ += other.size_;
    other.head_ = other.tail_ = nullptr;
    other.size_ = 0;
}

void NodeList::AppendAll(NodeList& other)
{
    if (&other == this || other.Empty())
        return;
    Relabel(other.head_);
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

void NodeList::Clear()
{
    while (head_)
        Remove(*head_);
}

void WaitNode::Wake()
{
    if (scheduler_)
        scheduler_->Wake(*this);
}

}  // namespace engine::detail
