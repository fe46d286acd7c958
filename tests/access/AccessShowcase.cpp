// SPDX-License-Identifier: GPL-3.0-or-later
// velbrin_access_showcase PROGRAM_DIR LANGUAGE
// Shows the real main window, every dialog, a message box and the open-file
// dialog at once, with the given language, for a screen-reader client to walk.
// Prints READY when all are shown; ends when its standard input closes.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QMessageBox>
#include <QSocketNotifier>
#include <QTimer>

#include "app/UnitMain.h"
#include "common/QtTranslation.h"
#include "common/Unit_common.h"
#include "ui/ErrorDisplay.h"
#include "ui/Prompts.h"

namespace fs = std::filesystem;

namespace {

// Shows the open-file dialog without blocking the others and keeps it up
// until the walk is done (standard input closed).
class ShowcasePrompts : public QtPrompts {
 public:
  int ExecModal(QDialog* dialog) override {
    dialog->show();
    std::cout << "READY" << std::endl;
    QEventLoop loop;
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &loop, [&] {
      char byte;
      if (read(STDIN_FILENO, &byte, 1) <= 0) loop.quit();
    });
    QTimer::singleShot(120000, &loop, &QEventLoop::quit);
    loop.exec();
    return QDialog::Rejected;
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "usage: velbrin_access_showcase PROGRAM_DIR LANGUAGE\n";
    return 2;
  }
  VelbrinApplication app(argc, argv);
  const fs::path scratch =
      fs::temp_directory_path() / ("velbrin-access-" + std::to_string(getpid()));
  fs::create_directories(scratch);
  fs::copy(fs::path(argv[1]) / "language", scratch / "language", fs::copy_options::recursive);
  fs::copy(fs::path(argv[1]) / "skins", scratch / "skins", fs::copy_options::recursive);
  std::ofstream(scratch / "config.ini")
      << "[common]\nlanguage=" << argv[2] << "\n[setting]\noutputFolder=" << scratch.string()
      << "/\n";
  int result = 0;
  {
    TfrmCommon common(scratch.string() + "/");
    frmCommon = &common;
    const QtTranslation qtTexts(common.LanguageIndex());
    ShowcasePrompts prompts;
    TfrmMain frmMain({.prompts = &prompts});
    frmMain.show();
    for (QDialog* dialog : frmMain.findChildren<QDialog*>()) dialog->show();
    QMessageBox box(QMessageBox::Question, frmMain.Texts().Title, frmMain.Texts().msgClearAll,
                    QMessageBox::Ok | QMessageBox::Cancel, &frmMain);
    box.setModal(false);
    box.show();
    QTimer::singleShot(500, &frmMain, [&] {
      frmMain.ActionFileAddExecute();
      QApplication::quit();
    });
    result = app.exec();
    frmCommon = nullptr;
  }
  fs::remove_all(scratch);
  return result;
}
