#pragma once

#include <cstdint>
#include <string>

// A small tolerant JSON reader for the box lines. It parses a NUL-terminated text in place
// into a tree of nodes and accepts more than strict JSON: line and block comments, commas
// anywhere between values (or none at all), hexadecimal and octal integers. Each error is
// reported as one "NXJSON PARSE ERROR (<code>): ..." line on the standard error stream, with
// a fixed code per error site. No state outside the tree: several threads may parse
// different texts at once.
//
// Bounds that hold for any input: at most kJsonMaxDepth nested containers (deeper input is
// the error kJsonErrorTooDeep, never a stack overflow), at most one node per input byte, and
// at most kJsonMaxEcho bytes of the text echoed by an error line.

enum class EJsonKind : int32_t {
  kNull = 0,
  kObject = 1,
  kArray = 2,
  kString = 3,
  kInteger = 4,
  kDouble = 5,
  kBool = 6,
};

// One node; each is its own heap block, owned by its parent (the root by the caller).
// key and textValue point into the parsed text, which must outlive the tree.
struct CJsonNode {
  EJsonKind kind = EJsonKind::kNull;
  const char* key = nullptr;        // member name inside an object; none in arrays and the root
  const char* textValue = nullptr;  // string nodes
  int32_t intValue = 0;             // integer and bool (1/0) nodes; a double's integer part
  double doubleValue = 0;           // double nodes; integer nodes carry the same number
  int32_t length = 0;               // number of children of objects and arrays
  CJsonNode* firstChild = nullptr;
  CJsonNode* nextSibling = nullptr;
  CJsonNode* lastChild = nullptr;  // where the next child is appended
};

inline constexpr int kJsonMaxDepth = 256;
inline constexpr int kJsonMaxEcho = 256;
inline constexpr int kJsonErrorTooDeep = 400;
inline constexpr int kJsonErrorNoMemory = 401;

// Why a parse failed. code 0 with a null root: the text held no value before a "]" (nothing
// is reported for that one).
struct CJsonError {
  int code = 0;
  std::string message;  // the report line, final "\n" included
};

enum class EJsonReport {
  kStderr,  // write each error line on the standard error stream
  kSilent,  // only fill the CJsonError
};

// Parses the first value of text (modified in place; the rest after that value is not
// looked at). Returns the root, to be released with FreeJson, or nullptr on any error after
// freeing what was built; error, when given, receives the code and the report line.
CJsonNode* ParseJson(char* text, CJsonError* error = nullptr,
                     EJsonReport report = EJsonReport::kStderr);

// Frees the node and all its descendants (not its siblings). Null is ignored.
void FreeJson(CJsonNode* node);

// The one node returned when nothing matches: kind null, every field zero. Never freed.
extern const CJsonNode kJsonNullNode;

// The first child whose key equals key byte for byte; children without a key are skipped.
// A null node or key, or no match, gives &kJsonNullNode.
const CJsonNode* JsonGet(const CJsonNode* node, const char* key);

// The child at the zero-based index; a null node or an index outside the children gives
// &kJsonNullNode.
const CJsonNode* JsonItem(const CJsonNode* node, int index);
