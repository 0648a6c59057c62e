#pragma once

#include <string>

class IOperatorPrompts;

// Writes "######## " and the text to the log at level 0 and, when prompts are given, shows
// the text in a message box (the window comes to the front for it).
void Alert(const std::string& text, IOperatorPrompts* prompts);
