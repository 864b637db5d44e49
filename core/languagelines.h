#pragma once
// The language tables' line form, shared by loading and its tests.

#include <string>

// One language-file line as the tables keep it: the blanks around the name and at the end of the
// line removed, those right after "=" kept.
std::string NormaliseLanguageLine(const std::string& line);
