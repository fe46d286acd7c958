// SPDX-License-Identifier: GPL-3.0-or-later
// The open-file dialog driven with keys, as a person types into it.
#include <filesystem>

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QTest>

#include "tests/mainwindow/MainWindowFixture.h"

namespace {

using OpenFileDialogKeys = MainWindowTest;

TEST_F(OpenFileDialogKeys, aTypedFolderOpensAndTheNamesTypedNextAreQueued) {
  Start(nullptr);
  std::filesystem::create_directories(folder / "clips" / "more");
  WriteFileBytes(folder / "clips" / "one.avi", "x");
  const QString clips = QString::fromStdString((folder / "clips").string());
  struct Step {
    const char* typed;
    const char* folderAfter;  // relative to the test folder
  };
  // A folder, a folder below it, back up, then two names (one not there yet).
  const Step steps[] = {{"clips", "clips"},
                        {"more", "clips/more"},
                        {"..", "clips"},
                        {"\"one.avi\" \"two.mpg\"", nullptr}};
  QStringList shownFolders, fieldAfter;
  prompts.modal = [&](QDialog* dialog) {
    auto* files = qobject_cast<QFileDialog*>(dialog);
    files->setDirectory(QString::fromStdString(folder.folder()));
    dialog->show();
    QApplication::setActiveWindow(dialog);
    auto* name = files->findChild<QLineEdit*>("fileNameEdit");
    for (const Step& step : steps) {
      name->setFocus();
      QTest::keyClicks(name, step.typed);
      QTest::keyClick(name, Qt::Key_Return);
      if (!step.folderAfter) break;
      shownFolders << files->directory().absolutePath();
      fieldAfter << name->text();
    }
    return files->result();
  };
  window->ActionFileAddExecute();
  const auto text = [](const QStringList& list) { return list.join('|').toStdString(); };
  EXPECT_EQ(text(shownFolders), text({clips, clips + "/more", clips}));
  EXPECT_EQ(text(fieldAfter), "||");
  EXPECT_EQ(text(Entries()), text({clips + "/one.avi", clips + "/two.mpg"}));
}

}  // namespace
