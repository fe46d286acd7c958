// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <memory>

#include <QString>
#include <QUrl>

class QObject;

// The desktop shell's "open": a file or folder path, a web address or a
// mailto: address.
class IShellService {
 public:
  // Called when the desktop has no program to open the target with: at once,
  // or later on the same thread once the desktop has said so.
  using Failure = std::function<void()>;

  virtual ~IShellService() = default;
  virtual void Open(const QString& target, Failure failed) = 0;
};

// Hands ShellUrl(target) to xdg-open, run as a child without waiting, so the
// window stays usable. xdg-open decides whether any program opens the
// target; a missing xdg-open, or its exit status other than 0 (3: "no method
// available"), is a failure. A program that xdg-open runs in the foreground
// keeps it running; that is success, and Velbrin's end does not end it.
class DesktopShellService : public IShellService {
 public:
  DesktopShellService();
  ~DesktopShellService() override;
  void Open(const QString& target, Failure failed) override;
  // xdg-open children that have not ended yet.
  int Running() const;

 private:
  std::unique_ptr<QObject> children_;  // parent of the running children
};

// The address for a target: text with a URL scheme is taken as it is, any
// other text is a local path (in PathText's form, so every byte of the name
// is known) and becomes a file URL that percent-encodes those bytes; a
// relative path is taken from the current folder.
QUrl ShellUrl(const QString& target);
