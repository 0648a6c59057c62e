/*
 * Pins down the in-place JSON parser: which lenient texts it accepts and the tree they give, which
 * texts fail and with what code and echoed message, the bounds on nesting depth, echo length and
 * node count, and the accessors that answer absent items with the shared kJsonNullNode. ParseJson
 * works inside the buffer it is given, so CParsed owns a NUL-terminated copy together with the
 * tree. Render turns a tree into a short string while checking each container's length and
 * lastChild against a walk of its children, so every tree comparison also checks the links.
 */
#include "boxes/Json.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

// A text parsed in place (silently), kept alive with its tree for the test's duration.
class CParsed {
 public:
  // The copy plus a trailing NUL gives the parser a writable, terminated buffer; a string_view has
  // neither, and bytes after an embedded NUL are kept but never reached.
  explicit CParsed(std::string_view text) : m_text(text.begin(), text.end()) {
    m_text.push_back('\0');
    // On failure the root stays null and m_error holds the code and message; kSilent keeps them
    // off stderr.
    m_root = ParseJson(m_text.data(), &m_error, EJsonReport::kSilent);
  }
  ~CParsed() { FreeJson(m_root); }
  CParsed(const CParsed&) = delete;
  CParsed& operator=(const CParsed&) = delete;

  const CJsonNode* Root() const { return m_root; }
  const CJsonError& Error() const { return m_error; }
  const char* Begin() const { return m_text.data(); }
  // One past the added NUL, so Begin() to End() spans the whole buffer.
  const char* End() const { return m_text.data() + m_text.size(); }

 private:
  std::vector<char> m_text;
  CJsonNode* m_root = nullptr;
  CJsonError m_error;
};

// A compact picture of a tree: n, b1, i8, d150/1 (double/integer part), s"text", [..], {..},
// members as key:value. Checks the links and counts of every container on the way.
std::string Render(const CJsonNode* node) {
  std::string out;
  // Only object members carry a key; Render checks that below for each child.
  if (node->key != nullptr) out += std::string(node->key) + ":";
  char number[64];
  switch (node->kind) {
    case EJsonKind::kNull:
      return out + "n";
    case EJsonKind::kBool:
      // A bool keeps 0 or 1 in intValue and must leave doubleValue at zero.
      EXPECT_EQ(node->doubleValue, 0.0);
      return out + "b" + std::to_string(node->intValue);
    case EJsonKind::kInteger:
      // An integer also carries its value as a double.
      EXPECT_EQ(node->doubleValue, static_cast<double>(node->intValue));
      return out + "i" + std::to_string(node->intValue);
    case EJsonKind::kDouble:
      // intValue of a double is the integer read from its leading part alone, in automatic base:
      // 1.5e2 gives d150/1 and 010.5 gives d10.5/8, since 010 is octal.
      std::snprintf(number, sizeof number, "d%g/%d", node->doubleValue, node->intValue);
      return out + number;
    case EJsonKind::kString:
      return out + "s\"" + node->textValue + "\"";
    case EJsonKind::kObject:
    case EJsonKind::kArray: {
      const bool isObject = node->kind == EJsonKind::kObject;
      out += isObject ? "{" : "[";
      int count = 0;
      const CJsonNode* last = nullptr;
      for (const CJsonNode* child = node->firstChild; child != nullptr;
           child = child->nextSibling) {
        EXPECT_EQ(child->key != nullptr, isObject) << "member keys only inside objects";
        // Children are separated by a single space in the picture.
        if (count++ > 0) out += " ";
        out += Render(child);
        last = child;
      }
      // length and lastChild must agree with the walk over nextSibling, so a wrong count or tail
      // pointer fails the test here.
      EXPECT_EQ(node->length, count);
      EXPECT_EQ(node->lastChild, last);
      return out + (isObject ? "}" : "]");
    }
  }
  // Reached only for a kind outside the enumerators handled above, as each of those returns.
  ADD_FAILURE() << "unknown kind " << static_cast<int>(node->kind);
  return out;
}

int CountNodes(const CJsonNode* node) {
  // Counts the node itself plus, recursively, every descendant.
  int count = 1;
  for (const CJsonNode* child = node->firstChild; child != nullptr; child = child->nextSibling) {
    count += CountNodes(child);
  }
  return count;
}

std::string Nested(int depth, std::string_view inner = "") {
  // Nested(3, "7") gives "[[[7]]]".
  return std::string(static_cast<std::size_t>(depth), '[') + std::string(inner) +
         std::string(static_cast<std::size_t>(depth), ']');
}

// --- Accepted texts ------------------------------------------------------------------------

struct CAcceptedCase {
  std::string_view text;
  std::string_view tree;
};

TEST(JsonParseTest, AcceptedTextsGiveTheirTree) {
  // Each text must give a root with error code 0 and exactly the tree picture; the cases show the
  // parser is lenient about separators and stops after the first complete value.
  const CAcceptedCase cases[] = {
      // Separators: commas and blanks anywhere between values, a "]" ends the array.
      {"[]", "[]"},
      {"[1,]", "[i1]"},
      {"[,]", "[]"},
      {"[1 2]", "[i1 i2]"},
      {"[,1,,2,]", "[i1 i2]"},
      {"\t\r\n [1,2]", "[i1 i2]"},
      // Numbers: automatic base, the 32-bit range, doubles keep their integer part.
      {"[010, 0x10, -5]", "[i8 i16 i-5]"},
      {"[-2147483648 2147483647 0x7fffffff -0]", "[i-2147483648 i2147483647 i2147483647 i0]"},
      {"[08]", "[i0 i8]"},  // not an octal digit: a second number starts there
      {"[1-2]", "[i1 i-2]"},
      {"[1.5e2]", "[d150/1]"},
      {"[12.7 -3.25 2E1 1. 010.5]", "[d12.7/12 d-3.25/-3 d20/2 d1/1 d10.5/8]"},
      {"[0x1.8p1]", "[d3/1]"},
      // Literals.
      {"[true,false,null]", "[b1 b0 n]"},
      // Objects: members with or without commas, blanks before the colon.
      {"{}", "{}"},
      {"{\"a\":1 \"b\":2}", "{a:i1 b:i2}"},
      {"{,\"a\":1,,\"b\":\"x\",}", "{a:i1 b:s\"x\"}"},
      {"{ \"a\" \t\r\n: 1}", "{a:i1}"},
      {"{\x01\x1f\"a\"\x02:1}", "{a:i1}"},
      {"{\"a\":}", "{}"},  // a key right before "}" ends the object and is dropped
      {"{\"\":0}", "{:i0}"},
      {"{\"k\":{\"n\":[1,{\"m\":null}],\"e\":[]}}", "{k:{n:[i1 {m:n}] e:[]}}"},
      // Comments wherever a value or a key may start.
      {"/* c */ [1]", "[i1]"},
      {"// line\n[1]", "[i1]"},
      {"[1 // c\n 2]", "[i1 i2]"},
      {"[1 /**/ 2 /***/ 3 /* a * / b */]", "[i1 i2 i3]"},
      {"{/*c*/\"a\"://x\n1 // y\n}", "{a:i1}"},
      // Roots that are not containers.
      {"\"top\"", "s\"top\""},
      {"42", "i42"},
      {"1e3", "d1000/1"},
      {"null", "n"},
      // Text after the first complete value is not looked at.
      {"[1] followed by words", "[i1]"},
      {"[1] /* never closed", "[i1]"},
      {"truex", "b1"},
      {"[1]]]", "[i1]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    CParsed parsed(c.text);
    ASSERT_NE(parsed.Root(), nullptr) << parsed.Error().message;
    EXPECT_EQ(parsed.Error().code, 0);
    EXPECT_EQ(Render(parsed.Root()), c.tree);
    // The root is not a member, so it has no key even when it is an object.
    EXPECT_EQ(parsed.Root()->key, nullptr);
  }
}

TEST(JsonParseTest, ReadsADetectionLine) {
  CParsed parsed(
      "[{\"Chip\":12345,\"Moment\":\"2026-06-10 09:05:03.070\",\"TimingPoint\":\"Finish\","
      "\"Type\":2},{\"Chip\":12.7,\"Moment\":\"x\"}]");
  ASSERT_NE(parsed.Root(), nullptr);
  // JsonItem counts the array's children from zero.
  const CJsonNode* first = JsonItem(parsed.Root(), 0);
  EXPECT_EQ(JsonGet(first, "Chip")->intValue, 12345);
  EXPECT_STREQ(JsonGet(first, "Moment")->textValue, "2026-06-10 09:05:03.070");
  EXPECT_STREQ(JsonGet(first, "TimingPoint")->textValue, "Finish");
  EXPECT_EQ(JsonGet(first, "Type")->intValue, 2);
  const CJsonNode* second = JsonItem(parsed.Root(), 1);
  // A double read through intValue yields its integer part, 12 for 12.7.
  EXPECT_EQ(JsonGet(second, "Chip")->intValue, 12);
  // A missing key answers with the shared null node, whose textValue is null, as the next check
  // shows.
  EXPECT_EQ(JsonGet(second, "Type"), &kJsonNullNode);
  EXPECT_EQ(JsonGet(second, "TimingPoint")->textValue, nullptr);
}

// --- Strings -------------------------------------------------------------------------------

struct CStringCase {
  std::string_view text;
  std::string_view value;
};

TEST(JsonStringTest, UnescapesTheListedEscapesAndKeepsTheOthers) {
  // Only the escapes for quote, slash, backslash, b, f, n, r and t are decoded; any other
  // backslash pair, u escapes included, stays as two bytes, and bytes above 0x7f pass unchanged.
  const CStringCase cases[] = {
      {R"(["a\"b\nc"])", "a\"b\nc"},
      {R"(["\/\\\b\f\r\t"])", "/\\\b\f\r\t"},
      {R"(["\u0041"])", "\\u0041"},
      {R"(["\x\'\q"])", "\\x\\'\\q"},
      {R"(["\\\\"])", "\\\\"},
      {R"(["a\\"])", "a\\"},
      {R"([""])", ""},
      {"[\"tab\there\"]", "tab\there"},
      {"[\"\xe9t\xe9 \x80\xff\"]", "\xe9t\xe9 \x80\xff"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    CParsed parsed(c.text);
    ASSERT_NE(parsed.Root(), nullptr) << parsed.Error().message;
    const CJsonNode* item = JsonItem(parsed.Root(), 0);
    ASSERT_EQ(item->kind, EJsonKind::kString);
    EXPECT_EQ(std::string_view(item->textValue), c.value);
  }
}

TEST(JsonStringTest, KeysAndValuesPointIntoTheTextUnescapedInPlace) {
  CParsed parsed(R"({"k\"ey":"v\\al", "n":1})");
  ASSERT_NE(parsed.Root(), nullptr);
  const CJsonNode* member = parsed.Root()->firstChild;
  // Both start right after their opening quotes, inside the caller's buffer.
  EXPECT_EQ(member->key, parsed.Begin() + 2);
  EXPECT_STREQ(member->key, "k\"ey");
  // Offset 10 traced: the brace, quote, k, backslash, quote, e, y, closing quote, colon and
  // opening quote fill offsets 0 to 9, so the value starts at 10.
  EXPECT_EQ(member->textValue, parsed.Begin() + 10);
  EXPECT_STREQ(member->textValue, "v\\al");
  // JsonGet compares against the unescaped key.
  EXPECT_EQ(JsonGet(parsed.Root(), "k\"ey"), member);
  EXPECT_EQ(JsonGet(parsed.Root(), "n")->intValue, 1);
}

TEST(JsonStringTest, EveryByteButQuoteAndBackslashPassesThrough) {
  std::string bytes;
  // Bytes 1 to 255 without quote and backslash make 253 bytes; 0 is left out because a NUL ends
  // the text.
  for (int b = 1; b < 256; ++b) {
    if (b != '"' && b != '\\') bytes += static_cast<char>(b);
  }
  CParsed parsed("[\"" + bytes + "\"]");
  ASSERT_NE(parsed.Root(), nullptr);
  EXPECT_EQ(std::string(JsonItem(parsed.Root(), 0)->textValue), bytes);
}

// --- Failing texts -------------------------------------------------------------------------

struct CFailingCase {
  std::string_view text;
  int code;
  std::string_view message;
};

TEST(JsonParseTest, FailingTextsReportTheirSite) {
  // Each message is "NXJSON PARSE ERROR (code): reason at " followed by the text from where the
  // parse failed, then a newline; an empty echo means the failure came at the end of the text.
  const CFailingCase cases[] = {
      // Values.
      {"", 248, "NXJSON PARSE ERROR (248): unexpected end of text at \n"},
      {" , \t", 248, "NXJSON PARSE ERROR (248): unexpected end of text at \n"},
      {"[1", 248, "NXJSON PARSE ERROR (248): unexpected end of text at \n"},
      {"[tru]", 310, "NXJSON PARSE ERROR (310): unexpected chars at tru]\n"},
      {"[fals]", 318, "NXJSON PARSE ERROR (318): unexpected chars at fals]\n"},
      {"[nul]", 325, "NXJSON PARSE ERROR (325): unexpected chars at nul]\n"},
      {"[1 // c", 332, "NXJSON PARSE ERROR (332): endless comment at // c\n"},
      {"[/x]", 342, "NXJSON PARSE ERROR (342): unexpected chars at /x]\n"},
      {"[x]", 347, "NXJSON PARSE ERROR (347): unexpected chars at x]\n"},
      {"[}", 347, "NXJSON PARSE ERROR (347): unexpected chars at }\n"},
      {"[\v1]", 347, "NXJSON PARSE ERROR (347): unexpected chars at \v1]\n"},
      {"[\x80]", 347, "NXJSON PARSE ERROR (347): unexpected chars at \x80]\n"},
      {"{\"a\": }", 347, "NXJSON PARSE ERROR (347): unexpected chars at }\n"},
      // Keys.
      {"{//c", 220, "NXJSON PARSE ERROR (220): endless comment at //c\n"},
      {"{/x}", 230, "NXJSON PARSE ERROR (230): unexpected chars at /x}\n"},
      {"{\"a\" 1}", 206, "NXJSON PARSE ERROR (206): unexpected chars at 1}\n"},
      {"{\"a\"", 206, "NXJSON PARSE ERROR (206): unexpected chars at \n"},
      {"{", 239, "NXJSON PARSE ERROR (239): unexpected chars at \n"},
      {"{\"a\":1", 239, "NXJSON PARSE ERROR (239): unexpected chars at \n"},
      {"{1}", 235, "NXJSON PARSE ERROR (235): unexpected chars at 1}\n"},
      {"{\"a\":1]", 235, "NXJSON PARSE ERROR (235): unexpected chars at ]\n"},
      {"{\"a\":]}", 235, "NXJSON PARSE ERROR (235): unexpected chars at ]}\n"},
      {"{\x80:1}", 235, "NXJSON PARSE ERROR (235): unexpected chars at \x80:1}\n"},
      // Numbers.
      {"[2147483648]", 288, "NXJSON PARSE ERROR (288): invalid number at 2147483648]\n"},
      {"[-2147483649]", 288, "NXJSON PARSE ERROR (288): invalid number at -2147483649]\n"},
      {"[0xFFFFFFFF]", 288, "NXJSON PARSE ERROR (288): invalid number at 0xFFFFFFFF]\n"},
      {"[99999999999999999999]", 288,
       "NXJSON PARSE ERROR (288): invalid number at 99999999999999999999]\n"},
      {"[- 1]", 288, "NXJSON PARSE ERROR (288): invalid number at - 1]\n"},
      {"[2147483648.5]", 288, "NXJSON PARSE ERROR (288): invalid number at 2147483648.5]\n"},
      {"[1e999]", 295, "NXJSON PARSE ERROR (295): invalid number at 1e999]\n"},
      {"[-1.5e-400]", 295, "NXJSON PARSE ERROR (295): invalid number at -1.5e-400]\n"},
      // Strings, echoed from the opening quote with what was read of them.
      {"[\"abc", 176, "NXJSON PARSE ERROR (176): no closing quote for string at \"abc\n"},
      {"[\"a\\\"b", 176, "NXJSON PARSE ERROR (176): no closing quote for string at \"a\"b\n"},
      {"[\"a\\", 176, "NXJSON PARSE ERROR (176): no closing quote for string at \"a\\\n"},
      {"{\"ab", 176, "NXJSON PARSE ERROR (176): no closing quote for string at \"ab\n"},
      // Block comments, as values and as keys.
      {"/*", 184, "NXJSON PARSE ERROR (184): endless comment at /*\n"},
      {"[1 /*", 184, "NXJSON PARSE ERROR (184): endless comment at /*\n"},
      {"{/*", 184, "NXJSON PARSE ERROR (184): endless comment at /*\n"},
      {"/* x [1]", 190, "NXJSON PARSE ERROR (190): endless comment at /* x [1]\n"},
      {"/*/ [1]", 190, "NXJSON PARSE ERROR (190): endless comment at /*/ [1]\n"},
      {"{/* *", 190, "NXJSON PARSE ERROR (190): endless comment at /* *\n"},
      // An embedded NUL ends the text.
      {std::string_view("[1\0 2]", 6), 248,
       "NXJSON PARSE ERROR (248): unexpected end of text at \n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    CParsed parsed(c.text);
    // Every case must give no root at all, not a partial tree.
    EXPECT_EQ(parsed.Root(), nullptr);
    EXPECT_EQ(parsed.Error().code, c.code);
    EXPECT_EQ(parsed.Error().message, c.message);
  }
}

TEST(JsonParseTest, ATextWithOnlyAnArrayEndGivesNoRootAndNoReport) {
  for (const std::string_view text : {"]", " ,/* c */ ]"}) {
    SCOPED_TRACE(text);
    testing::internal::CaptureStderr();
    std::string buffer(text);
    CJsonError error;
    // Default reporting here, yet nothing reaches stderr and the error stays empty: an array end
    // with no value before it gives no root without counting as a failure.
    EXPECT_EQ(ParseJson(buffer.data(), &error), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(error.code, 0);
    EXPECT_EQ(error.message, "");
  }
}

TEST(JsonParseTest, ErrorLineGoesToStderrUnlessSilenced) {
  std::string bad = "[tru]";
  testing::internal::CaptureStderr();
  EXPECT_EQ(ParseJson(bad.data()), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "NXJSON PARSE ERROR (310): unexpected chars at tru]\n");

  // A fresh copy of the text for the second parse, since parsing works in the buffer.
  bad = "[tru]";
  CJsonError error;
  testing::internal::CaptureStderr();
  EXPECT_EQ(ParseJson(bad.data(), &error, EJsonReport::kSilent), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  // Silenced, the code still reaches the caller's CJsonError.
  EXPECT_EQ(error.code, 310);
}

TEST(JsonParseTest, ARangeErrorDoesNotLeakIntoTheNextParse) {
  CParsed tooBig("[2147483648]");
  EXPECT_EQ(tooBig.Error().code, 288);
  CParsed after("[1]");
  ASSERT_NE(after.Root(), nullptr);
  EXPECT_EQ(Render(after.Root()), "[i1]");

  // Nor does one the caller left behind.
  errno = ERANGE;
  CParsed afterCaller("[7 2.5]");
  ASSERT_NE(afterCaller.Root(), nullptr);
  EXPECT_EQ(Render(afterCaller.Root()), "[i7 d2.5/2]");
}

TEST(JsonParseTest, ANullTextIsAnEmptyOne) {
  CJsonError error;
  EXPECT_EQ(ParseJson(nullptr, &error, EJsonReport::kSilent), nullptr);
  // A null text fails with the same code as an empty one.
  EXPECT_EQ(error.code, 248);
}

TEST(JsonParseTest, ThreadsParseTheirOwnTextsAtOnce) {
  std::vector<std::thread> threads;
  std::vector<std::string> results(8);
  for (int t = 0; t < 8; ++t) {
    // errno is per thread, so an odd thread's range errors must not reach the others' parses; each
    // thread writes only its own results slot.
    threads.emplace_back([t, &results] {
      for (int round = 0; round < 200; ++round) {
        // Odd threads fail with a range error between their good parses.
        CParsed bad(t % 2 ? "[9999999999]" : "[0]");
        // Returning early leaves the slot empty, which the check after the joins reports.
        if (bad.Error().code != (t % 2 ? 288 : 0)) return;
        CParsed good("{\"t\":" + std::to_string(t) + ",\"d\":0.5}");
        if (good.Root() == nullptr) return;
        results[static_cast<std::size_t>(t)] = Render(good.Root());
      }
    });
  }
  for (auto& thread : threads) thread.join();
  for (int t = 0; t < 8; ++t) {
    // 0.5 has integer part 0, hence d0.5/0.
    EXPECT_EQ(results[static_cast<std::size_t>(t)], "{t:i" + std::to_string(t) + " d:d0.5/0}");
  }
}

// --- Bounds: depth, memory, echo -----------------------------------------------------------

TEST(JsonBoundsTest, NestingStopsAfterTheDeepestAllowedContainer) {
  // kJsonMaxDepth arrays with 7 innermost is the deepest text accepted.
  CParsed deepest(Nested(kJsonMaxDepth, "7"));
  ASSERT_NE(deepest.Root(), nullptr) << deepest.Error().message;
  const CJsonNode* node = deepest.Root();
  // kJsonMaxDepth minus one steps from the root reach the innermost array.
  for (int level = 1; level < kJsonMaxDepth; ++level) node = JsonItem(node, 0);
  EXPECT_EQ(node->kind, EJsonKind::kArray);
  EXPECT_EQ(JsonItem(node, 0)->intValue, 7);

  CParsed tooDeep(Nested(kJsonMaxDepth + 1));
  EXPECT_EQ(tooDeep.Root(), nullptr);
  EXPECT_EQ(tooDeep.Error().code, kJsonErrorTooDeep);
  // The echo starts at the first bracket past the limit and is cut to kJsonMaxEcho bytes: that
  // bracket plus kJsonMaxEcho - 1 closing ones.
  EXPECT_EQ(tooDeep.Error().message, "NXJSON PARSE ERROR (400): nesting too deep at [" +
                                         std::string(kJsonMaxEcho - 1, ']') + "\n");

  // Objects count as much as arrays.
  std::string objects;
  // The loop runs kJsonMaxDepth + 1 times, one object past the limit; the text never closes, but
  // the depth check fails first.
  for (int level = 0; level <= kJsonMaxDepth; ++level) objects += "{\"a\":";
  CParsed tooDeepObjects(objects);
  EXPECT_EQ(tooDeepObjects.Error().code, kJsonErrorTooDeep);
}

TEST(JsonBoundsTest, AMegabyteOfOpeningBracketsFailsWithAShortReport) {
  for (const char open : {'[', '{'}) {
    std::string text;
    if (open == '[') {
      // 1 << 20 bytes: the depth check must stop the parse long before the text ends.
      text.assign(1 << 20, '[');
    } else {
      while (text.size() < (1u << 20)) text += "{\"k\":";
    }
    SCOPED_TRACE(text.substr(0, 8));
    CParsed parsed(text);
    EXPECT_EQ(parsed.Root(), nullptr);
    EXPECT_EQ(parsed.Error().code, kJsonErrorTooDeep);
    const std::string head = "NXJSON PARSE ERROR (400): nesting too deep at ";
    // The message stays short: prefix, at most kJsonMaxEcho echoed bytes and the newline.
    EXPECT_EQ(parsed.Error().message.size(), head.size() + kJsonMaxEcho + 1);
  }
}

TEST(JsonBoundsTest, EchoIsCutAfterItsLimit) {
  const std::string tail(kJsonMaxEcho - 1, 'x');
  CParsed fits("[" + tail + "]");  // the remainder is exactly kJsonMaxEcho bytes long
  EXPECT_EQ(fits.Error().message, "NXJSON PARSE ERROR (347): unexpected chars at " + tail + "]\n");

  // One more byte in the remainder, and the echo is cut before it.
  CParsed longer("[" + tail + "]]");
  EXPECT_EQ(longer.Error().message,
            "NXJSON PARSE ERROR (347): unexpected chars at " + tail + "]\n");

  // After "[1 " the first y fails, and the megabyte of them is echoed only up to the limit.
  CParsed huge("[1 " + std::string(1 << 20, 'y'));
  EXPECT_EQ(huge.Error().message, "NXJSON PARSE ERROR (347): unexpected chars at " +
                                      std::string(kJsonMaxEcho, 'y') + "\n");
}

TEST(JsonBoundsTest, NeverMoreNodesThanInputBytes) {
  // The densest texts there are: one node for every two bytes or so.
  const std::string_view units[] = {"-1", "\"\"", "{}", "[]", "0,", "null", "{\"\":0}"};
  for (const auto unit : units) {
    SCOPED_TRACE(unit);
    std::string text = "[";
    while (text.size() < 100000) text += unit;
    text += "]";
    CParsed parsed(text);
    ASSERT_NE(parsed.Root(), nullptr) << parsed.Error().message;
    // The text is over 100000 bytes; with "-1" every two bytes make a node, and {"":0} gives two
    // nodes in six bytes.
    const int nodes = CountNodes(parsed.Root());
    EXPECT_GT(nodes, 1);
    EXPECT_LE(static_cast<std::size_t>(nodes), text.size());
  }
}

TEST(JsonBoundsTest, ALongLineParsesWhole) {
  std::string text = "[";
  const int count = 300000;
  // 300000 one-digit items, then a 1 MiB string as the last element: 300001 children.
  for (int i = 0; i < count; ++i) text += std::to_string(i % 10) + ",";
  text += "\"" + std::string(1 << 20, 's') + "\"]";
  CParsed parsed(text);
  ASSERT_NE(parsed.Root(), nullptr);
  ASSERT_EQ(parsed.Root()->length, count + 1);
  EXPECT_EQ(JsonItem(parsed.Root(), count - 1)->intValue, (count - 1) % 10);
  // The last element is the long string, reached through lastChild.
  EXPECT_EQ(std::string_view(parsed.Root()->lastChild->textValue).size(), 1u << 20);
}

// --- Accessors -----------------------------------------------------------------------------

TEST(JsonAccessTest, GetFindsTheFirstMemberWithThatExactKey) {
  // Lookups compare whole keys, case-sensitive: "a" finds the first of its two members, "A" and
  // "ab" their own.
  CParsed parsed(R"({"a":1,"A":2,"a":3,"ab":4})");
  ASSERT_NE(parsed.Root(), nullptr);
  EXPECT_EQ(JsonGet(parsed.Root(), "a")->intValue, 1);
  EXPECT_EQ(JsonGet(parsed.Root(), "A")->intValue, 2);
  EXPECT_EQ(JsonGet(parsed.Root(), "ab")->intValue, 4);
  for (const char* absent : {"b", "", "a ", "AB"}) {
    SCOPED_TRACE(absent);
    EXPECT_EQ(JsonGet(parsed.Root(), absent), &kJsonNullNode);
  }
  // A null key finds nothing rather than matching.
  EXPECT_EQ(JsonGet(parsed.Root(), nullptr), &kJsonNullNode);
}

TEST(JsonAccessTest, GetSkipsChildrenWithoutKey) {
  CParsed parsed(R"(["a", {"a":1}])");
  ASSERT_NE(parsed.Root(), nullptr);
  // An array's children have no keys, so JsonGet finds nothing there and does not look into nested
  // objects.
  EXPECT_EQ(JsonGet(parsed.Root(), "a"), &kJsonNullNode);
  EXPECT_EQ(JsonGet(JsonItem(parsed.Root(), 1), "a")->intValue, 1);
}

TEST(JsonAccessTest, ItemCountsFromZeroAndStopsAtTheEnd) {
  CParsed parsed(R"([10, "x", {"k":true}])");
  ASSERT_NE(parsed.Root(), nullptr);
  EXPECT_EQ(JsonItem(parsed.Root(), 0)->intValue, 10);
  EXPECT_STREQ(JsonItem(parsed.Root(), 1)->textValue, "x");
  EXPECT_EQ(JsonGet(JsonItem(parsed.Root(), 2), "k")->intValue, 1);
  EXPECT_EQ(JsonItem(JsonItem(parsed.Root(), 2), 0)->intValue, 1);  // members count too
  // Past the end and negative indexes both give the null node.
  for (const int index : {3, 100, -1}) {
    SCOPED_TRACE(index);
    EXPECT_EQ(JsonItem(parsed.Root(), index), &kJsonNullNode);
  }
}

TEST(JsonAccessTest, TheNullNodeAnswersEverythingWithItself) {
  EXPECT_EQ(kJsonNullNode.kind, EJsonKind::kNull);
  EXPECT_EQ(kJsonNullNode.intValue, 0);
  EXPECT_EQ(kJsonNullNode.textValue, nullptr);
  EXPECT_EQ(kJsonNullNode.key, nullptr);
  EXPECT_EQ(kJsonNullNode.firstChild, nullptr);
  EXPECT_EQ(JsonGet(&kJsonNullNode, "a"), &kJsonNullNode);
  EXPECT_EQ(JsonItem(&kJsonNullNode, 0), &kJsonNullNode);
  EXPECT_EQ(JsonGet(nullptr, "a"), &kJsonNullNode);
  EXPECT_EQ(JsonItem(nullptr, 0), &kJsonNullNode);
  // Lookups on the null node return it again, so a chain of them ends in a node whose intValue
  // reads 0.
  EXPECT_EQ(JsonGet(JsonGet(&kJsonNullNode, "a"), "b")->intValue, 0);

  // Freeing it (or nothing) does nothing.
  FreeJson(const_cast<CJsonNode*>(&kJsonNullNode));
  FreeJson(nullptr);
  EXPECT_EQ(kJsonNullNode.kind, EJsonKind::kNull);
}

TEST(JsonAccessTest, FreeingASubtreeLeavesItsSiblings) {
  std::string text = R"([[1,[2]],[3]])";
  CJsonNode* root = ParseJson(text.data());
  ASSERT_NE(root, nullptr);
  CJsonNode* first = root->firstChild;
  CJsonNode* second = first->nextSibling;
  // Detach the first element, free it alone, then the rest.
  root->firstChild = second;
  // Render checks length against the walk, so it must drop with the detached element; lastChild
  // still points to the second element, which stays last.
  --root->length;
  // first still links to second through nextSibling, so this checks that FreeJson frees only the
  // node and its children, not what follows it.
  FreeJson(first);
  EXPECT_EQ(Render(root), "[[i3]]");
  FreeJson(root);
}

}  // namespace
