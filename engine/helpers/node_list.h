// An intrusive doubly linked FIFO with a sentinel at each end. The list never owns or
// frees its nodes: producers append at the back, consumers take from the front.
#pragma once

#include <cstdint>

// Links every node carries in front of its payload.
struct NodeLinks {
  NodeLinks* prev = nullptr;
  NodeLinks* next = nullptr;
  std::int32_t* listCount = nullptr;  // count of the list the node is in
};

// Node must derive from NodeLinks.
template <typename Node>
class NodeList {
 public:
  NodeList() { Init(); }
  NodeList(const NodeList&) = delete;
  NodeList& operator=(const NodeList&) = delete;

  // Empties the list (the nodes it held are forgotten, not freed).
  void Init() {
    count_ = 0;
    front_.prev = nullptr;
    front_.next = &back_;
    back_.prev = &front_;
    back_.next = nullptr;
  }

  // Appends at the newest end.
  void PushBack(Node* node) {
    NodeLinks* links = node;
    links->prev = back_.prev;
    links->next = &back_;
    back_.prev->next = links;
    back_.prev = links;
    links->listCount = &count_;
    ++count_;
  }

  // Unlinks and returns the oldest node, or null when the list is empty.
  Node* PopFront() {
    NodeLinks* links = front_.next;
    if (links == &back_) return nullptr;
    front_.next = links->next;
    links->next->prev = &front_;
    --*links->listCount;
    links->prev = links->next = nullptr;
    links->listCount = nullptr;
    return static_cast<Node*>(links);
  }

  // The node `index` steps from the oldest, or null when the list is shorter.
  Node* ItemAt(int index) const {
    if (index < 0) return nullptr;
    const NodeLinks* links = front_.next;
    for (int i = 0; i < index && links != &back_; ++i) links = links->next;
    return links == &back_ ? nullptr : static_cast<Node*>(const_cast<NodeLinks*>(links));
  }

  std::int32_t Count() const { return count_; }
  bool Empty() const { return count_ == 0; }

 private:
  std::int32_t count_ = 0;
  NodeLinks front_;
  NodeLinks back_;
};
