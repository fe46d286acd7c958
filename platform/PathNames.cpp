// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/PathNames.h"

// A dot before the last '/' is ignored: "a.b/c" has none, "dir/.profile" gives ".profile", and
// "name." gives ".".
std::string_view FileExtension(std::string_view path) {
  const size_t dot = path.rfind('.');
  const size_t slash = path.rfind('/');
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return {};
  return path.substr(dot);
}

std::string WithTrailingSeparator(std::string folder) {
  // An empty folder becomes "/".
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}
