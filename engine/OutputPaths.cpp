// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/OutputPaths.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/PathNames.h"
#include "platform/FileDescriptor.h"

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kOutputExtension = ".3gp";
constexpr std::string_view kPlaceholder = "temp\r\n";
constexpr std::string_view kTempScriptName = "m9s.avs";

}  // namespace

std::string OutputName(std::string_view source) {
  const size_t slash = source.rfind('/');
  std::string_view name = slash == std::string_view::npos ? source : source.substr(slash + 1);
  name.remove_suffix(FileExtension(name).size());
  std::string result(name);
  result += kOutputExtension;
  return result;
}

// Trailing slashes are trimmed first, so "/" becomes empty and is left alone. Errors from the
// folder check and the creation are kept in a local and never reported; a folder that could not be
// made shows up only later, when the output cannot be reserved.
void EnsureOutputFolder(const std::string& folder) {
  std::string path = folder;
  while (!path.empty() && path.back() == '/') path.pop_back();
  if (path.empty()) return;  // the root folder
  std::error_code error;
  if (fs::is_directory(path, error)) return;
  fs::create_directories(path, error);
}

// Takes the path by creating the file exclusively and writing the placeholder into it. It records
// the new file's device and inode so that RemoveOwnPlaceholder can later tell this very file from
// one put there since.
OutputReservation ReserveOutput(const std::string& path) {
  OutputReservation result;
  // O_EXCL: an existing file is never opened for writing, so it cannot be
  // truncated, and a link or pipe at the path is neither followed nor opened.
  FileDescriptor file(
      ::open(path.c_str(),
             O_WRONLY | O_CREAT | O_EXCL | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0666));
  if (!file.IsOpen()) {
    result.error = errno;
    struct stat info {};
    // On EEXIST, lstat tells a regular file (Existing) from anything else (NotAFile). Any other
    // error leaves the default state with only the error number set.
    if (result.error == EEXIST && ::lstat(path.c_str(), &info) == 0)
      result.state =
          S_ISREG(info.st_mode) ? OutputReservation::Existing : OutputReservation::NotAFile;
    else if (result.error == EISDIR || result.error == ELOOP)
      result.state = OutputReservation::NotAFile;
    return result;
  }
  struct stat info {};
  // Device and inode come from the open descriptor, not from the path, so they describe the file
  // this call created.
  if (::fstat(file.Get(), &info) != 0) {
    result.error = errno;
    ::unlink(path.c_str());
    return result;
  }
  std::string_view rest = kPlaceholder;
  while (!rest.empty()) {
    const ssize_t written = ::write(file.Get(), rest.data(), rest.size());
    // An interrupted write is retried, and a partial write continues with the remaining bytes.
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      // A full disk: the half-made placeholder is ours and goes again.
      result.error = written < 0 ? errno : ENOSPC;
      ::unlink(path.c_str());
      return result;
    }
    rest.remove_prefix(static_cast<size_t>(written));
  }
  // A failed close also counts as a failure and removes the file, so Created means the whole
  // placeholder was written and closed.
  if (!file.TryClose()) {
    result.error = errno;
    ::unlink(path.c_str());
    return result;
  }
  result.state = OutputReservation::Created;
  result.device = info.st_dev;
  result.inode = info.st_ino;
  return result;
}

// Deletes only when the path still names a regular file with the recorded device and inode; a file
// that replaced it stays.
void RemoveOwnPlaceholder(const std::string& path, const OutputReservation& reservation) {
  if (reservation.state != OutputReservation::Created) return;
  struct stat info {};
  if (::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
      info.st_dev == reservation.device && info.st_ino == reservation.inode)
    ::unlink(path.c_str());
}

std::string ShortPathForm(const std::string& path) {
  std::error_code error;
  if (path.empty() || !fs::exists(path, error)) return {};
  return path;
}

// equivalent is asked only when both paths exist; any error counts as different files.
bool IsSameFile(const std::string& a, const std::string& b) {
  std::error_code error;
  return fs::exists(a, error) && fs::exists(b, error) && fs::equivalent(a, b, error);
}

std::string TempFolder() {
  const char* dir = std::getenv("TMPDIR");
  // An unset or empty TMPDIR falls back to /tmp.
  return WithTrailingSeparator(dir != nullptr && *dir != '\0' ? dir : "/tmp");
}

void DeleteTempScript() {
  const std::string path = TempFolder() + std::string(kTempScriptName);
  struct stat info {};
  // A folder of that name is not the file; it stays.
  if (::lstat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode)) ::unlink(path.c_str());
}
