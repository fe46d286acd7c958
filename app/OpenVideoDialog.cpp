// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/OpenVideoDialog.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>

#include "app/TypedFileNames.h"

OpenVideoDialog::OpenVideoDialog(QWidget* parent) : QFileDialog(parent) {
  setOption(QFileDialog::DontUseNativeDialog);
  // The dialog's own check splits a name holding '"' into wrong pieces and
  // disables Open; ours follows, so Open is there whenever a name is.
  if (auto* field = findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
    connect(field, &QLineEdit::textChanged, this, [this] {
      auto* buttons = findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
      if (QPushButton* open = buttons ? buttons->button(QDialogButtonBox::Open) : nullptr)
        open->setEnabled(!TypedFiles().isEmpty() || !selectedFiles().isEmpty());
    });
}

void OpenVideoDialog::accept() {
  QStringList files = TypedFiles();
  if (files.isEmpty()) files = selectedFiles();
  if (files.isEmpty()) return;
  if (files.size() == 1 && QFileInfo(files.front()).isDir()) {
    // As Qt's own dialog does: the folder opens and its name leaves the
    // field, so the names typed next stand alone.
    setDirectory(files.front());
    if (auto* field = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) field->clear();
    return;
  }
  chosen_ = files;
  QDialog::accept();
}

QStringList OpenVideoDialog::TypedFiles() const {
  const auto* field = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
  QStringList names = SplitTypedFileNames(field ? field->text() : QString());
  const QDir folder = directory();
  for (QString& name : names) name = QDir::cleanPath(folder.absoluteFilePath(name));
  return names;
}
