// SPDX-License-Identifier: GPL-3.0-or-later
#include "queue/FolderScan.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cstring>
#include <memory>

#include "platform/AsciiText.h"

namespace {

// Plain '*' / '?' matching with backtracking to the last star; linear in practice.
bool GlobMatch(std::string_view pattern, std::string_view name) {
  // p walks the pattern and n the name; starP is the last '*' seen and starN the name position it
  // was last tried from, so a mismatch can retry with that star taking one more character.
  size_t p = 0, n = 0, starP = std::string_view::npos, starN = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      starP = p++;
      starN = n;
    } else if (p < pattern.size() &&
               (pattern[p] == '?' || AsciiLower(pattern[p]) == AsciiLower(name[n]))) {
      ++p;
      ++n;
    } else if (starP != std::string_view::npos) {
      // Backtrack: the star swallows one more name character and matching restarts just after it,
      // e.g. "*b" on "abb" first fails at 'a', then retries from n = 1 and succeeds at the end.
      p = starP + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

// closedir runs whenever the handle leaves scope, including the early return on cancel.
struct DirCloser {
  void operator()(DIR* dir) const { closedir(dir); }
};
using DirHandle = std::unique_ptr<DIR, DirCloser>;

void Scan(const std::string& folder, bool subDirs, const std::string& pattern,
          const FolderScanCallbacks& callbacks) {
  DirHandle dir(opendir(folder.c_str()));
  if (!dir) return;
  while (dirent* entry = readdir(dir.get())) {
    const std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    const std::string path = folder + "/" + std::string(name);
    // d_type saves an lstat per file; an unknown type still gets the full test.
    const bool maybeFolder = entry->d_type == DT_DIR || entry->d_type == DT_UNKNOWN;
    // Sub-folders are entered whatever their names; the pattern picks files.
    if (subDirs && maybeFolder && IsPlainSubFolder(path, name)) {
      // The same callbacks go down, so a cancel ends the inner scan, and this level then sees
      // cancelled() too and stops after its own afterEntry.
      Scan(path, subDirs, pattern, callbacks);
    } else if (!WildcardMatch(pattern, name)) {
      // A name the pattern rejects skips afterEntry as well.
      continue;
    } else if (callbacks.addFile) {
      callbacks.addFile(path);
    }
    if (callbacks.afterEntry) callbacks.afterEntry();
    if (callbacks.cancelled && callbacks.cancelled()) return;
  }
}

}  // namespace

bool WildcardMatch(std::string_view pattern, std::string_view name) {
  // Fallbacks for names without a '.': "*.*" fails on "README", then "*" matches it; "abc."
  // matches "abc" through the last test.
  if (GlobMatch(pattern, name)) return true;
  if (pattern.ends_with(".*") && name.find('.') == std::string_view::npos &&
      GlobMatch(pattern.substr(0, pattern.size() - 2), name))
    return true;
  // A pattern ending in ".." is left to the plain match only.
  if (pattern.ends_with('.') && !pattern.ends_with("..") &&
      name.find('.') == std::string_view::npos)
    return GlobMatch(pattern.substr(0, pattern.size() - 1), name);
  return false;
}

bool IsPlainSubFolder(const std::string& path, std::string_view name) {
  // Names beginning with '.' are refused before any lstat.
  if (name.empty() || name.front() == '.') return false;
  struct stat info {};
  // lstat reports a link itself, so a link to a folder is never taken as a folder.
  if (lstat(path.c_str(), &info) != 0) return false;
  return S_ISDIR(info.st_mode) && (info.st_mode & S_IWUSR) != 0;
}

void ScanFolder(const std::string& folder, bool subDirs, const std::string& extension,
                const FolderScanCallbacks& callbacks) {
  // "avi" gives "*.avi"; an empty extension gives "*.*", which WildcardMatch lets match every
  // name.
  const std::string pattern = "*." + (extension.empty() ? std::string("*") : extension);
  Scan(folder, subDirs, pattern, callbacks);
}
