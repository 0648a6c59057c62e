#include "boxes/Json.h"

#include <cstring>

const CJsonNode kJsonNullNode{};

void FreeJson(CJsonNode* node) {
  if (node == nullptr || node == &kJsonNullNode) return;
  // Without recursion: the children of each node are spliced in right after it, so the walk
  // goes down a plain list however deep or wide the tree is. The siblings are not ours.
  node->nextSibling = nullptr;
  while (node != nullptr) {
    if (node->firstChild != nullptr) {
      node->lastChild->nextSibling = node->nextSibling;
      node->nextSibling = node->firstChild;
    }
    CJsonNode* next = node->nextSibling;
    delete node;
    node = next;
  }
}

const CJsonNode* JsonGet(const CJsonNode* node, const char* key) {
  if (node == nullptr || key == nullptr) return &kJsonNullNode;
  for (const CJsonNode* child = node->firstChild; child != nullptr; child = child->nextSibling) {
    if (child->key != nullptr && std::strcmp(child->key, key) == 0) return child;
  }
  return &kJsonNullNode;
}

const CJsonNode* JsonItem(const CJsonNode* node, int index) {
  if (node == nullptr || index < 0) return &kJsonNullNode;
  const CJsonNode* child = node->firstChild;
  for (; child != nullptr && index > 0; --index) child = child->nextSibling;
  return child != nullptr ? child : &kJsonNullNode;
}
