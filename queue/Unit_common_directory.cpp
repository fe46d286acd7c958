// SPDX-License-Identifier: GPL-3.0-or-later
#include "queue/Unit_common_directory.h"

#include <QDir>
#include <QKeyEvent>
#include <QStandardPaths>

#include "ui_Unit_common_directory.h"

// Falls back to the home folder when no desktop location is known or it does not exist on disk.
QString TFrmDirectory::DesktopFolder() {
  const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
  if (!desktop.isEmpty() && QDir(desktop).exists()) return desktop;
  return QDir::homePath();
}

TFrmDirectory::~TFrmDirectory() = default;

TFrmDirectory::TFrmDirectory(QWidget* parent, QStringList mediaRoots)
    : QDialog(parent), ui(new Ui::TFrmDirectory) {
  ui->setupUi(this);
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint);
  setFixedSize(401, 306);
  setModal(true);
  // The desktop folder is passed for both path places of the root, shown under the platform's
  // display name.
  const QString desktop = DesktopFolder();
  const FolderTree::Root root{QStandardPaths::displayName(QStandardPaths::DesktopLocation), desktop,
                              desktop, QAbstractFileIconProvider::Desktop};
  // mediaRoots moves into the lambda that builds the list: home, the videos folder, the computer
  // node at "/", then the mounted volumes.
  tree_ = new FolderTree(ui->ShellTreeView1, root, [roots = std::move(mediaRoots)] {
    QList<FolderPlace> places{
        {QString(), QDir::homePath()},
        {QString(), QStandardPaths::writableLocation(QStandardPaths::MoviesLocation)},
        {ComputerNodeName(), QStringLiteral("/")}};
    return places + MountedVolumes(roots);
  });
  connect(ui->ButtonOK, &QPushButton::clicked, this, &TFrmDirectory::ButtonOKClick);
  connect(ui->ButtonCancel, &QPushButton::clicked, this, &TFrmDirectory::ButtonCancelClick);
}

bool TFrmDirectory::SelectFolder(const QString& path) { return tree_->SelectFolder(path); }

QString TFrmDirectory::SelectedFolder() const { return tree_->SelectedPath(); }

void TFrmDirectory::ButtonOKClick() {
  // The selection is kept past the dialog's close for SelectedFolder-free callers; accept ends
  // exec as Accepted.
  chosenFolder_ = tree_->SelectedPath();
  accept();
}

void TFrmDirectory::ButtonCancelClick() {
  // Cleared so that a caller reading chosenFolder_ after Cancel finds it empty.
  chosenFolder_.clear();
  QDialog::reject();
}

void TFrmDirectory::showEvent(QShowEvent* event) {
  // Refreshed before every showing, so the tree matches the disks as they are now.
  tree_->Refresh();
  QDialog::showEvent(event);
}

void TFrmDirectory::keyPressEvent(QKeyEvent* event) {
  // Escape answers like Cancel; only the close box leaves ChosenFolder alone.
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    ButtonCancelClick();
    return;
  }
  QDialog::keyPressEvent(event);
}
