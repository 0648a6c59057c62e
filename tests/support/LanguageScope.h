#pragma once

#include "base/Language.h"

// Sets the language flag for the life of the object, restoring it after.
class CLanguageScope {
 public:
  explicit CLanguageScope(bool french) : m_saved(IsFrenchLanguage()) { SetFrenchLanguage(french); }
  ~CLanguageScope() { SetFrenchLanguage(m_saved); }
  CLanguageScope(const CLanguageScope&) = delete;
  CLanguageScope& operator=(const CLanguageScope&) = delete;

 private:
  bool m_saved;
};
