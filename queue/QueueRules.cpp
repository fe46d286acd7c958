// SPDX-License-Identifier: GPL-3.0-or-later
#include "queue/QueueRules.h"

#include <array>

#include "platform/AsciiText.h"
#include "platform/PathNames.h"

namespace {

// Each piece is "name|patterns|", the last without its closing '|'; the order is the index used by
// names in OpenDialogFilterText.
constexpr std::array<std::string_view, kOpenDialogFilterGroups> kFilterPieces = {
    "Support files|*.avi;*.mpg;*.mpeg;*.wmv;*.asf;*.avs;*.vob;*.dat;*.mp4;*.psp;*.rm;*.rmvb;"
    "*.smk;*.swf;*.nsv;*.mov;*.qt;*.mkv|",
    "RM files (*.rm;*.rmvb)|*.rm;*.rmvb|",
    "AVI files (*.avi)|*.avi|",
    "MPEG files (*.mpg;*.mpeg)|*.mpg;*.mpeg|",
    "WMV files (*.wmv;*.asf)|*.wmv;*.asf|",
    "Portable device files (*.3gp;*.mp4;*.avs;*.psp;*.mkv)|*.3gp;*.mp4;*.avs;*.psp;*.mkv|",
    "DVD VCD Files (*.vob;*.dat)|*.vob;*.dat|",
    "Quick Time Files (*.mov;*.qt)|*.mov;*.qt|",
    "All files (*.*)|*.*",
};

// Empty fields are kept: "a;;b" gives "a", "", "b", and an empty text gives one empty part.
std::vector<std::string_view> Split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  while (true) {
    const size_t end = text.find(separator, start);
    // With no separator left, substr(start, npos) takes the rest of the text.
    parts.push_back(text.substr(start, end == std::string_view::npos ? end : end - start));
    if (end == std::string_view::npos) return parts;
    start = end + 1;
  }
}

// Example: name "RM files (*.rm;*.rmvb)" with "*.rm;*.rmvb" gives globs "*.rm *.rmvb" and the
// result "RM files (*.rm *.rmvb)".
std::string NameFilter(std::string_view name, std::string_view patterns) {
  std::string globs;
  for (std::string_view pattern : Split(patterns, ';')) {
    // Skips the empty fields a doubled or trailing ';' leaves.
    if (pattern.empty()) continue;
    if (!globs.empty()) globs += ' ';
    globs += pattern == "*.*" ? std::string_view("*") : pattern;
  }
  // "RM files (*.rm;*.rmvb)" already names its patterns: show them once, in Qt's form.
  const std::string repeated = "(" + std::string(patterns) + ")";
  // Strictly longer, so a name that is only the parenthesis keeps it.
  if (name.size() > repeated.size() && name.ends_with(repeated)) {
    name.remove_suffix(repeated.size());
    while (name.ends_with(' ')) name.remove_suffix(1);
  }
  return std::string(name) + " (" + globs + ")";
}

}  // namespace

std::string EntryExtension(std::string_view path) { return AsciiLower(FileExtension(path)); }

// Example: "clip.MP4" gives ".mp4", found inside "*.mp4"; a name with no extension is refused
// before the search.
bool IsSupportedPath(std::string_view path) {
  const std::string extension = EntryExtension(path);
  return !extension.empty() && SupportedExtensions.find(extension) != std::string_view::npos;
}

std::string OpenDialogFilterText(std::span<const std::string> names) {
  std::string filter;
  for (size_t i = 0; i < kFilterPieces.size(); ++i) {
    std::string_view piece = kFilterPieces[i];
    // A '|' in a name would shift every group after it.
    if (i < names.size() && !names[i].empty() && names[i].find('|') == std::string::npos) {
      filter += names[i];
      // Keeps the piece from its first '|' on, so the patterns and the closing '|' stay behind the
      // new name.
      piece.remove_prefix(piece.find('|'));
    }
    filter += piece;
  }
  return filter;
}

std::vector<std::string> FilterTextToNameFilters(std::string_view filter) {
  const std::vector<std::string_view> fields = Split(filter, '|');
  std::vector<std::string> filters;
  // Pairs of fields; the default text splits into 18 fields and gives 9 filters, and a lone
  // trailing name without patterns is dropped.
  for (size_t i = 0; i + 1 < fields.size(); i += 2)
    filters.push_back(NameFilter(fields[i], fields[i + 1]));
  return filters;
}
