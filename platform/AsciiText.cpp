// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/AsciiText.h"

// The unsigned cast keeps bytes of 0x80 and above, such as UTF-8 or GBK, from counting as
// controls.
bool IsBlankOrControl(char c) { return static_cast<unsigned char>(c) <= 0x20; }

// Only 'A' to 'Z' change, whatever the locale, so multibyte path bytes stay intact.
char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string AsciiLower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = AsciiLower(c);
  return lower;
}

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  return true;
}

// When every byte is a blank, the result is the empty view at the text's end, so "  " becomes "".
std::string_view TrimOf(std::string_view text, std::string_view blanks) {
  const size_t begin = text.find_first_not_of(blanks);
  if (begin == std::string_view::npos) return text.substr(text.size());
  return text.substr(begin, text.find_last_not_of(blanks) - begin + 1);
}

std::string_view TrimBlanksAndControls(std::string_view text) {
  while (!text.empty() && IsBlankOrControl(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlankOrControl(text.back())) text.remove_suffix(1);
  return text;
}
