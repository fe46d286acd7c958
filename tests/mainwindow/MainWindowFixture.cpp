// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/mainwindow/MainWindowFixture.h"

#include <filesystem>

#include <QDialog>
#include <QTableView>

#include "common/Unit_common.h"
#include "console/ConsoleErrorSink.h"
#include "queue/QueueModel.h"
#include "tests/support/qt/FindControl.h"

// Members start in declaration order, so `errors` already exists when this sink begins collecting
// messages into it. Both previous sinks are kept so the destructor can put them back.
MainWindowTest::MainWindowTest()
    : previousSink_(SetErrorSink([this](const QString& text) { errors << text; })),
      previousConsoleSink_(SetConsoleErrorSink(ShowErrorText)) {}

// The window goes before the shared services it uses. The sinks are restored only after that, so
// any error raised during teardown still lands in `errors`.
MainWindowTest::~MainWindowTest() {
  window.reset();
  common.reset();
  SetErrorSink(previousSink_);
  SetConsoleErrorSink(previousConsoleSink_);
}

std::string MainWindowTest::DefaultLanguage() {
  return "[App]\nTitle=Velbrin Test\n[frmMain]\ncaption=Main\nActionConvertNow=Convert\n"
         "StringStartCaption=Start\nStringStopCaption=Stop\nmsgStatusReady=Ready\n"
         "msgStatusRun=Converting %s\nmsgClearAll=Clear the list?\nActionFileAdd=&Add\n"
         "N_Tools=Tools\n";
}

void MainWindowTest::Start(const char* configText, const std::string& languageFile,
                           const std::string& languageText) {
  if (configText) WriteFileBytes(folder / "config.ini", configText);
  std::filesystem::create_directories(folder / "language");
  WriteFileBytes(folder / "language" / languageFile, languageText);
  Restart();
}

// The window is dropped before the services, and the new services exist before the new window is
// built, so the window always starts against a live shared object.
void MainWindowTest::Restart() {
  window.reset();
  common.reset();
  common = std::make_unique<ScopedCommon>(folder.folder());
  window = std::make_unique<TfrmMain>(MainServices{.prompts = &prompts});
  window->show();
}

std::string MainWindowTest::ConfigText() const { return ReadFileBytes(folder / "config.ini"); }

QStringList MainWindowTest::Entries() const {
  QStringList entries;
  // This builds the paths from the model itself, not from the view's rows, so it does not depend
  // on the view having caught up.
  for (int i = 0; i < Queue().Count(); ++i) entries << Queue().Entry(i);
  return entries;
}

QueueModel& MainWindowTest::Queue() const {
  // The reference dynamic_cast throws std::bad_cast if the list view's model is anything other
  // than a QueueModel.
  return dynamic_cast<QueueModel&>(*Find<QTableView>(window.get(), "listViewFiles")->model());
}

int MainWindowTest::Selected() const {
  const QModelIndexList rows =
      Find<QTableView>(window.get(), "listViewFiles")->selectionModel()->selectedRows();
  // When several rows are selected, only the first one is reported.
  return rows.isEmpty() ? -1 : rows.front().row();
}
