// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>

// The small rules on bytes read as ASCII text that every parser here shares:
// other bytes (a path's UTF-8 or GBK) pass through unchanged.

// Every byte up to and including the space.
bool IsBlankOrControl(char c);
char AsciiLower(char c);
std::string AsciiLower(std::string_view text);
bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b);
// The text without the bytes of `blanks` at either end.
std::string_view TrimOf(std::string_view text, std::string_view blanks);
// The text without blanks and control characters at either end.
std::string_view TrimBlanksAndControls(std::string_view text);
