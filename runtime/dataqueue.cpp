// Data queues: singly linked lists of item pointers; all zeros is empty.
#include <cstdlib>

#include "runtime/runtime.h"

// Items leave in the order they were added: each add links a malloc'd node at the tail, and each
// take unlinks and frees the head node.
struct dataqueue_node {
  dataqueue_node *next;  // the next newer item
  void *item;
};
static_assert(sizeof(dataqueue_node) == DATAQUEUE_NODE_BYTES);

int dataqueue_add(dataqueue *q, void *item) {
  auto *node = static_cast<dataqueue_node *>(malloc(sizeof(dataqueue_node)));
  if (node == nullptr) return -1;
  node->next = nullptr;
  node->item = item;
  if (q->tail != nullptr)
    q->tail->next = node;
  else
    q->head = node;
  q->tail = node;
  return 0;
}

void *dataqueue_getnext(dataqueue *q) {
  dataqueue_node *node = q->head;
  if (node == nullptr) return nullptr;
  q->head = node->next;
  // Otherwise tail would still point at the node freed below, and the next add would write through
  // it.
  if (q->head == nullptr) q->tail = nullptr;
  void *item = node->item;
  free(node);
  return item;
}

int dataqueue_is_empty(const dataqueue *q) { return q->head == nullptr; }

// Frees the nodes only; the items' pointers are discarded, so whatever they point to is not
// released here.
void dataqueue_empty(dataqueue *q) {
  while (q->head != nullptr) dataqueue_getnext(q);
}
