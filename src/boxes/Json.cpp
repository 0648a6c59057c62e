#include "boxes/Json.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include <locale.h>

namespace {

// The texts of the error lines, one per kind of fault.
enum class EJsonFault {
  kEndOfText,
  kUnexpectedChars,
  kInvalidNumber,
  kEndlessComment,
  kNoClosingQuote,
  kTooDeep,
  kNoMemory,
};

// Formats one error line; the echo is already cut to kJsonMaxEcho bytes.
void FormatFault(char* line, std::size_t size, EJsonFault fault, int code, const char* echo) {
  switch (fault) {
    case EJsonFault::kEndOfText:
      std::snprintf(line, size, "NXJSON PARSE ERROR (%d): unexpected end of text at %s\n", code,
                    echo);
      return;
    case EJsonFault::kUnexpectedChars:
      std::snprintf(line, size, "NXJSON PARSE ERROR (%d): unexpected chars at %s\n", code, echo);
      return;
    case EJsonFault::kInvalidNumber:
      std::snprintf(line, size, "NXJSON PARSE ERROR (%d): invalid number at %s\n", code, echo);
      return;
    case EJsonFault::kEndlessComment:
      std::snprintf(line, size, "NXJSON PARSE ERROR (%d): endless comment at %s\n", code, echo);
      return;
    case EJsonFault::kNoClosingQuote:
      std::snprintf(line, size, "NXJSON PARSE ERROR (%d): no closing quote for string at %s\n",
                    code, echo);
      return;
    case EJsonFault::kTooDeep:
      std::snprintf(line, size, "NXJSON PARSE ERROR (%d): nesting too deep at %s\n", code, echo);
      return;
    case EJsonFault::kNoMemory:
      std::snprintf(line, size, "NXJSON PARSE ERROR (%d): out of memory at %s\n", code, echo);
      return;
  }
  line[0] = '\0';
}

// Doubles always read with a "." as decimal point, whatever locale the program runs in
// (a GUI toolkit may switch LC_NUMERIC to the user's one).
double ReadDouble(const char* text, char** end) {
  static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  if (cLocale == static_cast<locale_t>(nullptr)) return std::strtod(text, end);
  return strtod_l(text, end, cLocale);
}

// The character a listed escape stands for, or 0 for an escape kept as written.
char EscapedChar(char c) {
  switch (c) {
    case '"':
    case '/':
    case '\\':
      return c;
    case 'b':
      return '\b';
    case 'f':
      return '\f';
    case 'n':
      return '\n';
    case 'r':
      return '\r';
    case 't':
      return '\t';
    default:
      return '\0';
  }
}

// Unescapes in place the string whose first character is at s. Returns the position after
// the closing quote, or nullptr at the end of the text; either way the unescaped string is
// NUL-terminated at s.
char* UnescapeString(char* s) {
  char* in = s;
  // Until the first escape nothing moves.
  while (*in != '"' && *in != '\\' && *in != '\0') ++in;
  char* out = in;
  for (;;) {
    const char c = *in;
    if (c == '"') {
      *out = '\0';
      return in + 1;
    }
    if (c == '\0') {
      *out = '\0';
      return nullptr;
    }
    if (c == '\\') {
      const char escaped = EscapedChar(in[1]);
      if (escaped != '\0') {
        *out++ = escaped;
        in += 2;
        continue;
      }
    }
    *out++ = c;
    ++in;
  }
}

bool IsControlOrBlank(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte >= 1 && byte <= 32;
}

// One parse: where its errors go. The recursion goes one level per open container and
// stops at kJsonMaxDepth.
class CJsonParser {
 public:
  CJsonParser(CJsonError* error, EJsonReport report) : m_error(error), m_report(report) {}

  // Parses one value at p as a child of parent, with the member key (or nullptr). Returns
  // the position after the value, the position of a "]" that ends an array (no node made),
  // or nullptr after an error was reported.
  char* Value(CJsonNode* parent, const char* key, char* p, int depth);

 private:
  char* Fail(EJsonFault fault, int code, const char* at);
  CJsonNode* Create(CJsonNode* parent, EJsonKind kind, const char* key);
  char* Object(CJsonNode* parent, const char* key, char* p, int depth);
  char* Array(CJsonNode* parent, const char* key, char* p, int depth);
  // Reads the next member key of an object. Returns the position of the "}" that ends the
  // object, or the position after the ":" with *key set; nullptr after an error.
  char* Key(char* p, const char** key);
  char* String(CJsonNode* parent, const char* key, char* p);
  char* Number(CJsonNode* parent, const char* key, char* p);
  char* Literal(CJsonNode* parent, const char* key, char* p, const char* word, EJsonKind kind,
                int32_t value, int code);
  // Skips the comment whose "/" is at p; the codes are those of the caller's site.
  char* SkipComment(char* p, int lineCode, int otherCode);

  CJsonError* m_error;
  EJsonReport m_report;
};

char* CJsonParser::Fail(EJsonFault fault, int code, const char* at) {
  char echo[kJsonMaxEcho + 1];
  const std::size_t echoLength = strnlen(at, kJsonMaxEcho);
  std::memcpy(echo, at, echoLength);
  echo[echoLength] = '\0';
  char line[128 + kJsonMaxEcho];
  FormatFault(line, sizeof line, fault, code, echo);
  if (m_report == EJsonReport::kStderr) std::fputs(line, stderr);
  if (m_error != nullptr) {
    m_error->code = code;
    m_error->message = line;
  }
  return nullptr;
}

CJsonNode* CJsonParser::Create(CJsonNode* parent, EJsonKind kind, const char* key) {
  if (parent->length == INT32_MAX) return nullptr;
  auto* node = new (std::nothrow) CJsonNode{};
  if (node == nullptr) return nullptr;
  node->kind = kind;
  node->key = key;
  if (parent->lastChild != nullptr) {
    parent->lastChild->nextSibling = node;
  } else {
    parent->firstChild = node;
  }
  parent->lastChild = node;
  ++parent->length;
  return node;
}

char* CJsonParser::Value(CJsonNode* parent, const char* key, char* p, int depth) {
  for (;;) {
    switch (*p) {
      case '\0':
        return Fail(EJsonFault::kEndOfText, 248, p);
      case '\t':
      case '\n':
      case '\r':
      case ' ':
      case ',':
        ++p;
        break;
      case '{':
        return Object(parent, key, p, depth);
      case '[':
        return Array(parent, key, p, depth);
      case ']':
        return p;
      case '"':
        return String(parent, key, p);
      case '-':
      case '0':
      case '1':
      case '2':
      case '3':
      case '4':
      case '5':
      case '6':
      case '7':
      case '8':
      case '9':
        return Number(parent, key, p);
      case 't':
        return Literal(parent, key, p, "true", EJsonKind::kBool, 1, 310);
      case 'f':
        return Literal(parent, key, p, "false", EJsonKind::kBool, 0, 318);
      case 'n':
        return Literal(parent, key, p, "null", EJsonKind::kNull, 0, 325);
      case '/':
        p = SkipComment(p, 332, 342);
        if (p == nullptr) return nullptr;
        break;
      default:
        return Fail(EJsonFault::kUnexpectedChars, 347, p);
    }
  }
}

char* CJsonParser::Object(CJsonNode* parent, const char* key, char* p, int depth) {
  if (depth >= kJsonMaxDepth) return Fail(EJsonFault::kTooDeep, kJsonErrorTooDeep, p);
  CJsonNode* node = Create(parent, EJsonKind::kObject, key);
  if (node == nullptr) return Fail(EJsonFault::kNoMemory, kJsonErrorNoMemory, p);
  ++p;
  for (;;) {
    const char* memberKey = nullptr;
    p = Key(p, &memberKey);
    if (p == nullptr) return nullptr;
    // Also a key whose ":" is followed at once by "}" ends the object (the key is dropped).
    if (*p == '}') return p + 1;
    p = Value(node, memberKey, p, depth + 1);
    if (p == nullptr) return nullptr;
  }
}

char* CJsonParser::Array(CJsonNode* parent, const char* key, char* p, int depth) {
  if (depth >= kJsonMaxDepth) return Fail(EJsonFault::kTooDeep, kJsonErrorTooDeep, p);
  CJsonNode* node = Create(parent, EJsonKind::kArray, key);
  if (node == nullptr) return Fail(EJsonFault::kNoMemory, kJsonErrorNoMemory, p);
  ++p;
  do {
    // Every call either consumes a value or stops at the "]".
    p = Value(node, nullptr, p, depth + 1);
    if (p == nullptr) return nullptr;
  } while (*p != ']');
  return p + 1;
}

char* CJsonParser::Key(char* p, const char** key) {
  for (;;) {
    if (*p == '\0') return Fail(EJsonFault::kUnexpectedChars, 239, p);
    if (IsControlOrBlank(*p) || *p == ',') {
      ++p;
    } else if (*p == '/') {
      p = SkipComment(p, 220, 230);
      if (p == nullptr) return nullptr;
    } else if (*p == '}') {
      return p;
    } else if (*p == '"') {
      char* after = UnescapeString(p + 1);
      if (after == nullptr) return Fail(EJsonFault::kNoClosingQuote, 176, p);
      *key = p + 1;
      while (IsControlOrBlank(*after)) ++after;
      if (*after != ':') return Fail(EJsonFault::kUnexpectedChars, 206, after);
      return after + 1;
    } else {
      return Fail(EJsonFault::kUnexpectedChars, 235, p);
    }
  }
}

char* CJsonParser::String(CJsonNode* parent, const char* key, char* p) {
  CJsonNode* node = Create(parent, EJsonKind::kString, key);
  if (node == nullptr) return Fail(EJsonFault::kNoMemory, kJsonErrorNoMemory, p);
  char* after = UnescapeString(p + 1);
  if (after == nullptr) return Fail(EJsonFault::kNoClosingQuote, 176, p);
  node->textValue = p + 1;
  return after;
}

char* CJsonParser::Number(CJsonNode* parent, const char* key, char* p) {
  CJsonNode* node = Create(parent, EJsonKind::kInteger, key);
  if (node == nullptr) return Fail(EJsonFault::kNoMemory, kJsonErrorNoMemory, p);
  char* end = nullptr;
  // long has 64 bits here: the 32-bit range is checked by hand.
  errno = 0;
  const long integer = std::strtol(p, &end, 0);
  if (end == p || errno == ERANGE || integer < INT32_MIN || integer > INT32_MAX) {
    return Fail(EJsonFault::kInvalidNumber, 288, p);
  }
  node->intValue = static_cast<int32_t>(integer);
  if (*end == '.' || *end == 'e' || *end == 'E') {
    node->kind = EJsonKind::kDouble;
    errno = 0;
    const double value = ReadDouble(p, &end);
    if (end == p || errno == ERANGE) return Fail(EJsonFault::kInvalidNumber, 295, p);
    node->doubleValue = value;
  } else {
    node->doubleValue = node->intValue;
  }
  return end;
}

char* CJsonParser::Literal(CJsonNode* parent, const char* key, char* p, const char* word,
                           EJsonKind kind, int32_t value, int code) {
  const std::size_t length = std::strlen(word);
  if (std::strncmp(p, word, length) != 0) return Fail(EJsonFault::kUnexpectedChars, code, p);
  CJsonNode* node = Create(parent, kind, key);
  if (node == nullptr) return Fail(EJsonFault::kNoMemory, kJsonErrorNoMemory, p);
  node->intValue = value;
  return p + length;
}

char* CJsonParser::SkipComment(char* p, int lineCode, int otherCode) {
  if (p[1] == '/') {
    char* lineFeed = std::strchr(p + 2, '\n');
    if (lineFeed == nullptr) return Fail(EJsonFault::kEndlessComment, lineCode, p);
    return lineFeed + 1;
  }
  if (p[1] == '*') {
    if (p[2] == '\0') return Fail(EJsonFault::kEndlessComment, 184, p);
    // From the character after "/*": its own "*" cannot close it.
    char* close = std::strstr(p + 2, "*/");
    if (close == nullptr) return Fail(EJsonFault::kEndlessComment, 190, p);
    return close + 2;
  }
  return Fail(EJsonFault::kUnexpectedChars, otherCode, p);
}

}  // namespace

CJsonNode* ParseJson(char* text, CJsonError* error, EJsonReport report) {
  if (error != nullptr) *error = CJsonError{};
  char empty[] = "";
  CJsonNode holder{};
  CJsonParser parser(error, report);
  if (parser.Value(&holder, nullptr, text != nullptr ? text : empty, 0) == nullptr) {
    FreeJson(holder.firstChild);
    return nullptr;
  }
  return holder.firstChild;
}
