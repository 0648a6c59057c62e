/*
 * Each question is answered No, logged and printed with " -> No" appended; each message is logged
 * and printed as is.
 */
#include "app/HeadlessPrompts.h"

#include <cstdio>

#include "base/Log.h"

namespace {

void Tell(const std::string& text) {
  LogMessage(0, text);
  std::fprintf(stdout, "%s\n", text.c_str());
  // Each line is flushed at once, so a reader on a pipe sees it without buffering.
  std::fflush(stdout);
}

}  // namespace

bool CHeadlessPrompts::AskYesNo(const std::string& text, EPromptIcon /*icon*/, bool /*defaultNo*/) {
  Tell(text + " -> No");
  return false;
}

void CHeadlessPrompts::ShowMessage(const std::string& text, EPromptIcon /*icon*/) {
  Tell(text);
}
