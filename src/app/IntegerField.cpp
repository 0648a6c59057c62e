/*
 * Checks an integer field: it trims blanks, allows one leading '+', and parses the rest fully as a
 * decimal long long within the inclusive range. On success it sets value and clears message;
 * otherwise it leaves value alone and writes the refusal.
 */
#include "app/IntegerField.h"

#include <charconv>
#include <string_view>

#include "platform/TextUtil.h"

bool CheckIntegerField(const std::string& text, CIntegerRange range, int& value,
                       std::string& message) {
  std::string_view digits = TrimBlanks(text);
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  long long read = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), read);
  // The second '+' test refuses "++5"; from_chars accepts '-' itself.
  if (digits.empty() || digits.front() == '+' || error != std::errc() ||
      end != digits.data() + digits.size()) {
    message = "Tapez un nombre entier.";
    return false;
  }
  // Reading as long long lets, for example, "70000" against 1 to 60 fail the range test instead of
  // overflowing int.
  if (read < range.minimum || read > range.maximum) {
    message = "Tapez un nombre entier compris entre " + std::to_string(range.minimum) + " et " +
              std::to_string(range.maximum) + ".";
    return false;
  }
  value = static_cast<int>(read);
  message.clear();
  return true;
}
