// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/ShellService.h"

#include <filesystem>
#include <string>
#include <system_error>
#include <utility>

#include <QProcess>
#include <QRegularExpression>

#include "services/PathText.h"

namespace {

// A child that ends with the service is asked to go; one that outlives the
// program is not waited for.
class OpenChild : public QProcess {
 public:
  using QProcess::QProcess;
  ~OpenChild() override {
    if (state() == QProcess::NotRunning) return;
    // Only xdg-open itself ends here; a program it started runs on.
    terminate();
    if (!waitForFinished(1000)) kill();
    waitForFinished(1000);
  }
};

}  // namespace

DesktopShellService::DesktopShellService() : children_(std::make_unique<QObject>()) {}

DesktopShellService::~DesktopShellService() = default;

void DesktopShellService::Open(const QString& target, Failure failed) {
  auto* child = new OpenChild(children_.get());
  // No pipes: what xdg-open or its program print goes where Velbrin's own
  // output goes, and nothing waits on a pipe nobody reads.
  child->setProcessChannelMode(QProcess::ForwardedChannels);
  child->setStandardInputFile(QProcess::nullDevice());
  auto report = std::make_shared<Failure>(std::move(failed));
  QObject::connect(child, &QProcess::errorOccurred, child,
                   [child, report](QProcess::ProcessError error) {
                     if (error != QProcess::FailedToStart) return;  // a crash also ends in finished
                     if (*report) std::exchange(*report, Failure())();
                     child->deleteLater();
                   });
  QObject::connect(child, &QProcess::finished, child,
                   [child, report](int exitCode, QProcess::ExitStatus status) {
                     const bool opened = status == QProcess::NormalExit && exitCode == 0;
                     if (!opened && *report) std::exchange(*report, Failure())();
                     child->deleteLater();
                   });
  // The URL in its encoded form is ASCII, so every byte of a path survives.
  child->start(QStringLiteral("xdg-open"), {QString::fromLatin1(ShellUrl(target).toEncoded())});
}

int DesktopShellService::Running() const {
  int running = 0;
  for (const QProcess* child : children_->findChildren<QProcess*>())
    if (child->state() != QProcess::NotRunning) ++running;
  return running;
}

QUrl ShellUrl(const QString& target) {
  static const QRegularExpression scheme("^[A-Za-z][A-Za-z0-9+.-]+:");
  if (scheme.match(target).hasMatch()) return QUrl(target);
  std::string path = TextToPath(target);
  if (!path.starts_with('/')) {
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(path, error);
    if (!error) path = absolute.string();
  }
  return PathToFileUrl(path);
}
