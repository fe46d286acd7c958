// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFileDialog>
#include <QStringList>

// The open-file dialog: several files, and a typed name that does not exist is
// taken all the same (the queue holds paths, not files). The name field is what
// counts, as in the platform dialog the queue was designed around; Qt would
// drop typed names as soon as one of them matches a listed file.
class OpenVideoDialog : public QFileDialog {
 public:
  explicit OpenVideoDialog(QWidget* parent);

  const QStringList& ChosenFiles() const { return chosen_; }

  void accept() override;

 private:
  // The names in the name field, as absolute paths.
  QStringList TypedFiles() const;

  QStringList chosen_;
};
