// Feeds arbitrary bytes to the reader and walks every tree it returns. Traps on a broken
// link, count or bound; the sanitizers catch the memory faults.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "boxes/Json.h"

namespace {

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

// Walks the subtree through the accessors; returns its node count.
std::size_t Walk(const CJsonNode* node, int depth) {
  Check(depth <= kJsonMaxDepth);
  Check(node->kind >= EJsonKind::kNull && node->kind <= EJsonKind::kBool);
  Check((node->kind == EJsonKind::kString) == (node->textValue != nullptr));
  if (node->textValue != nullptr) Check(std::strlen(node->textValue) < (1u << 30));
  const bool isObject = node->kind == EJsonKind::kObject;
  std::size_t count = 1;
  int index = 0;
  const CJsonNode* last = nullptr;
  for (const CJsonNode* child = node->firstChild; child != nullptr;
       child = child->nextSibling, ++index) {
    Check(node->kind == EJsonKind::kObject || node->kind == EJsonKind::kArray);
    Check((child->key != nullptr) == isObject);
    // JsonItem walks from the start: ask it only near the front to keep the run linear.
    if (index < 64) Check(JsonItem(node, index) == child);
    if (isObject) {
      // The first member with this key comes no later than this one.
      const CJsonNode* found = JsonGet(node, child->key);
      Check(found != &kJsonNullNode && std::strcmp(found->key, child->key) == 0);
    } else {
      Check(JsonGet(node, "Chip") == &kJsonNullNode);
    }
    count += Walk(child, depth + 1);
    last = child;
  }
  Check(index == node->length);
  Check(last == node->lastChild);
  Check(JsonItem(node, index) == &kJsonNullNode);
  return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  std::vector<char> text(size + 1);
  if (size > 0) std::memcpy(text.data(), data, size);
  text[size] = '\0';
  const std::size_t length = std::strlen(text.data());
  CJsonError error;
  CJsonNode* root = ParseJson(text.data(), &error, EJsonReport::kSilent);
  if (root == nullptr) {
    // Every failure but a lone "]" carries its line, whose echo stays bounded.
    Check(error.code == 0 ? error.message.empty() : !error.message.empty());
    Check(error.message.size() <= 128 + kJsonMaxEcho);
  } else {
    Check(error.code == 0);
    Check(root->key == nullptr && root->nextSibling == nullptr);
    Check(Walk(root, 1) <= length);
  }
  FreeJson(root);
  return 0;
}
