// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/SkinFile.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <functional>
#include <set>
#include <vector>

#include "platform/AsciiText.h"
#include "platform/RegularFile.h"

namespace {

// Anything larger is not a hand-written skin.
constexpr size_t kMaxSkinBytes = 64 * 1024;

// A fault inside the file; the caller adds the file name and line.
struct Fault {
  // The message without file name or line; ParseSkin puts the line number and the rule's key in
  // front of it and throws it again as a SkinError.
  std::string detail;
};

// Blanks around names and values; a line's CR is one.
std::string_view Trim(std::string_view s) { return TrimOf(s, " \t\r"); }

QColor ParseColour(std::string_view value) {
  // Only '#' with three or six hex digits passes, so other forms QColor would also take, such as
  // colour names or #aarrggbb, are refused here: "#1a2" (size 4) passes, "red" or "#12345" throws.
  const bool shapeOk = (value.size() == 4 || value.size() == 7) && value.front() == '#' &&
                       std::all_of(value.begin() + 1, value.end(),
                                   [](unsigned char c) { return std::isxdigit(c) != 0; });
  if (!shapeOk) throw Fault{"'" + std::string(value) + "' is not a colour (write #rrggbb or #rgb)"};
  // Every character was checked to be ASCII above, so reading the bytes as Latin-1 gives the same
  // text.
  return QColor(QString::fromLatin1(value.data(), static_cast<qsizetype>(value.size())));
}

int ParseInteger(std::string_view value, int low, int high) {
  int result = 0;
  // The whole value must be the number: "12px" stops at 'p', so end falls short and it throws; an
  // empty value or one too large for int sets an error and throws too; "-0" reads as 0.
  const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), result);
  if (error != std::errc() || end != value.data() + value.size() || result < low || result > high)
    throw Fault{"'" + std::string(value) + "' is not a whole number from " + std::to_string(low) +
                " to " + std::to_string(high)};
  return result;
}

ButtonStyle ParseButtonStyle(std::string_view value) {
  // Lower-cased first, so "Glass" and "GLASS" are both accepted.
  const std::string v = AsciiLower(value);
  if (v == "flat") return ButtonStyle::Flat;
  if (v == "gradient") return ButtonStyle::Gradient;
  if (v == "glass") return ButtonStyle::Glass;
  throw Fault{"'" + std::string(value) + "' is not a button style (flat, gradient or glass)"};
}

void ParseFont(Skin& skin, std::string_view value) {
  // The value is "Family" or "Family, points": "DejaVu Sans, 10" gives the family "DejaVu Sans"
  // and 10 points; without a comma substr takes the whole value and the points stay 0; "Sans,"
  // throws because the empty size is not a number.
  const size_t comma = value.find(',');
  const std::string_view family = Trim(value.substr(0, comma));
  if (family.empty()) throw Fault{"the font has no family name"};
  skin.fontFamily = std::string(family);
  skin.fontPoints =
      comma == std::string_view::npos ? 0 : ParseInteger(Trim(value.substr(comma + 1)), 6, 24);
}

// One accepted key: its spelling for messages, whether the file must give it, and the reader that
// stores the value in the Skin or throws a Fault.
struct KeyRule {
  std::string_view key;
  bool required;
  std::function<void(Skin&, std::string_view)> read;
};

// Binds a pointer to a Skin member, so one reader serves every colour key in the table.
std::function<void(Skin&, std::string_view)> Colour(QColor Skin::*member) {
  return [member](Skin& s, std::string_view v) { s.*member = ParseColour(v); };
}

std::function<void(Skin&, std::string_view)> OptionalColour(std::optional<QColor> Skin::*member) {
  return [member](Skin& s, std::string_view v) { s.*member = ParseColour(v); };
}

std::function<void(Skin&, std::string_view)> Integer(int Skin::*member, int low, int high) {
  return
      [member, low, high](Skin& s, std::string_view v) { s.*member = ParseInteger(v, low, high); };
}

// Built once and never changed, so the rule addresses ParseSkin keeps in its set stay valid; the
// table order is also the order of the missing-keys message.
const std::vector<KeyRule>& Rules() {
  static const std::vector<KeyRule> rules = {
      {"Name", true,
       [](Skin& s, std::string_view v) {
         // "Name=" trims to an empty value, which is refused here.
         if (v.empty()) throw Fault{"the skin has an empty name"};
         s.name = std::string(v);
       }},
      {"Window", true, Colour(&Skin::window)},
      {"WindowText", true, Colour(&Skin::windowText)},
      {"Base", true, Colour(&Skin::base)},
      {"Text", true, Colour(&Skin::text)},
      {"Button", true, Colour(&Skin::button)},
      {"ButtonText", true, Colour(&Skin::buttonText)},
      {"Highlight", true, Colour(&Skin::highlight)},
      {"HighlightedText", true, Colour(&Skin::highlightedText)},
      {"Accent", true, Colour(&Skin::accent)},
      {"Border", true, Colour(&Skin::border)},
      {"Title", true, Colour(&Skin::title)},
      {"TitleText", false, OptionalColour(&Skin::titleText)},
      {"AlternateBase", false, OptionalColour(&Skin::alternateBase)},
      {"DisabledText", false, OptionalColour(&Skin::disabledText)},
      {"Radius", false, Integer(&Skin::radius, 0, 12)},
      {"BorderWidth", false, Integer(&Skin::borderWidth, 0, 3)},
      {"ButtonStyle", false,
       [](Skin& s, std::string_view v) { s.buttonStyle = ParseButtonStyle(v); }},
      {"ScrollBarWidth", false, Integer(&Skin::scrollBarWidth, 8, 24)},
      {"Font", false, ParseFont},
  };
  return rules;
}

const KeyRule* FindRule(std::string_view key) {
  // Keys match without regard to case, by a linear search; the pointer returned points into
  // Rules().
  const std::string wanted = AsciiLower(key);
  for (const KeyRule& rule : Rules())
    if (AsciiLower(rule.key) == wanted) return &rule;
  return nullptr;
}

// Marked noreturn, so no check in ParseSkin goes on past a failed one.
[[noreturn]] void Invalid(const std::string& fileName, const std::string& detail) {
  throw SkinError("Skin file '" + fileName + "' is not a valid skin: " + detail);
}

}  // namespace

Skin ParseSkin(std::string_view bytes, const std::string& fileName) {
  // Checked before the loop, so no part of an oversized file is parsed; a NUL byte marks the file
  // as binary.
  if (bytes.size() > kMaxSkinBytes) Invalid(fileName, "it is far too large for a skin file");
  if (bytes.find('\0') != std::string_view::npos) Invalid(fileName, "it is not a text file");
  // A UTF-8 byte order mark is dropped, so it does not spoil the first line.
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);

  Skin skin;
  // Rules already met, by address: it finds a key given twice in any spelling of case, and at the
  // end the required keys that never came.
  std::set<const KeyRule*> seen;
  bool haveSkinSection = false;
  bool inSkinSection = false;
  // Settings before any section are errors; settings in a section other than [Skin] are skipped.
  bool inAnySection = false;
  int lineNumber = 0;
  while (!bytes.empty()) {
    const size_t end = bytes.find('\n');
    const std::string_view line = Trim(bytes.substr(0, end));
    // A last line without '\n' is consumed whole, so the loop always ends.
    bytes.remove_prefix(end == std::string_view::npos ? bytes.size() : end + 1);
    ++lineNumber;
    const std::string where = "line " + std::to_string(lineNumber) + ": ";
    // Only whole lines are comments, so the '#' that begins a colour value is kept.
    if (line.empty() || line.front() == ';' || line.front() == '#') continue;
    if (line.front() == '[') {
      // A lone "[" fails here, so the line has at least two characters for the substr below; "[]"
      // gives an empty name, which is not the skin section.
      if (line.back() != ']') Invalid(fileName, where + "a section name must end with ']'");
      inAnySection = true;
      // Case and blanks inside the brackets are ignored: "[ skin ]" opens the skin section.
      inSkinSection = AsciiLower(Trim(line.substr(1, line.size() - 2))) == "skin";
      if (inSkinSection && haveSkinSection) Invalid(fileName, where + "a second [Skin] section");
      haveSkinSection = haveSkinSection || inSkinSection;
      continue;
    }
    // Only the first '=' splits, so a value may contain '='.
    const size_t equals = line.find('=');
    if (equals == std::string_view::npos)
      Invalid(fileName, where + "expected [Section] or Key=Value");
    if (!inAnySection) Invalid(fileName, where + "a setting before the [Skin] section");
    // Lines in other sections are dropped before key lookup, so unknown keys there do not fail.
    if (!inSkinSection) continue;
    const std::string_view key = Trim(line.substr(0, equals));
    const KeyRule* rule = FindRule(key);
    if (rule == nullptr) Invalid(fileName, where + "unknown key '" + std::string(key) + "'");
    // "window" after "Window" is found here as the same rule given twice.
    if (!seen.insert(rule).second)
      Invalid(fileName, where + "the key " + std::string(rule->key) + " is given twice");
    try {
      rule->read(skin, Trim(line.substr(equals + 1)));
    } catch (const Fault& fault) {
      Invalid(fileName, where + std::string(rule->key) + ": " + fault.detail);
    }
  }
  if (!haveSkinSection) Invalid(fileName, "it has no [Skin] section");
  std::string missing;
  // Lists every missing required key in table order, e.g. "Window, Base", rather than failing at
  // the first.
  for (const KeyRule& rule : Rules())
    if (rule.required && seen.count(&rule) == 0)
      missing += (missing.empty() ? "" : ", ") + std::string(rule.key);
  if (!missing.empty()) Invalid(fileName, "it lacks the keys " + missing);
  return skin;
}

Skin ReadSkinFile(const std::string& fileName) {
  std::optional<std::string> bytes;
  try {
    // Read with the same size limit; a read failure becomes a SkinError naming the file.
    bytes = ReadRegularFile(fileName, kMaxSkinBytes);
  } catch (const FileReadError& error) {
    throw SkinError("Skin file '" + fileName + "' cannot be read: " + error.what());
  }
  // An empty result is reported with the system's text for a missing file.
  if (!bytes)
    throw SkinError("Skin file '" + fileName + "' cannot be read: " + std::strerror(ENOENT));
  return ParseSkin(*bytes, fileName);
}
