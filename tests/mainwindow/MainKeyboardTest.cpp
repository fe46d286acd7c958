// SPDX-License-Identifier: GPL-3.0-or-later
// The main window and its dialogs driven by keys alone, as QTest sends them.
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QLineEdit>
#include <QStringList>
#include <QTableView>
#include <QTest>

#include "tests/mainwindow/MainWindowFixture.h"
#include "tests/support/qt/FindControl.h"

namespace {

constexpr int kWaitMs = 5000;
constexpr int kMostStops = 40;

QString FocusName() {
  const QWidget* focus = QApplication::focusWidget();
  return focus ? focus->objectName() : QStringLiteral("(none)");
}

// Presses Tab (or Shift+Tab) from the focused control until the focus is back
// where it started; the names of the stops on the way, the start last. Empty
// when the focus never comes back (a trap) or leaves the window.
QStringList WalkTabOrder(Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QWidget* start = QApplication::focusWidget();
  QStringList stops;
  for (int k = 0; k < kMostStops && start; ++k) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, modifiers);
    QWidget* focus = QApplication::focusWidget();
    if (!focus || focus->window() != start->window()) return {};
    stops << focus->objectName();
    if (focus == start) return stops;
  }
  return {};
}

class MainKeyboardTest : public MainWindowTest {
 protected:
  QTableView* List() { return Find<QTableView>(window.get(), "listViewFiles"); }

  // The shown window, active, with three entries and the list focused on the second.
  void StartWithFocusedList() {
    Start(nullptr);
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get(), kWaitMs));
    for (const char* name : {"/v/1.avi", "/v/2.avi", "/v/3.avi"}) window->AddFileToList(name);
    Host().SelectEntry(1);
    List()->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(List()->hasFocus());
  }
};

TEST_F(MainKeyboardTest, tabLeavesTheListVisitsEveryControlAndShiftTabComesBack) {
  StartWithFocusedList();
  const QStringList forward = WalkTabOrder();
  ASSERT_FALSE(forward.isEmpty()) << "Tab never came back to the list";
  EXPECT_EQ(forward.count("listViewFiles"), 1) << forward.join(' ').toStdString();
  for (const char* control :
       {"buttonAdd", "buttonDelete", "buttonClearAll", "buttonMoveUp", "buttonMoveDown",
        "comboBoxVideoBitrate", "comboBoxFrameRate", "comboBoxVideoSize", "comboBoxAudioBitrate",
        "comboBoxSampleRate", "comboBoxChannel", "editOutputFolder", "BitBtnOutput",
        "buttonConvert"})
    EXPECT_TRUE(forward.contains(control))
        << control << " not in " << forward.join(' ').toStdString();
  // Tabbing never moved the selection, so Remove still acts on the chosen entry.
  EXPECT_EQ(Selected(), 1);

  const QStringList backward = WalkTabOrder(Qt::ShiftModifier);
  ASSERT_EQ(backward.size(), forward.size());
  // Shift+Tab from the list goes to the control that Tab reached the list from.
  EXPECT_EQ(backward.front(), forward.value(forward.size() - 2));
  EXPECT_EQ(Selected(), 1);

  // The arrow keys move within the list.
  QTest::keyClick(List(), Qt::Key_Down);
  EXPECT_EQ(Selected(), 2);
  QTest::keyClick(List(), Qt::Key_Up);
  QTest::keyClick(List(), Qt::Key_Up);
  EXPECT_EQ(Selected(), 0);
}

TEST_F(MainKeyboardTest, deleteRemovesTheSelectedEntryOnlyWhenRemoveMay) {
  StartWithFocusedList();
  QTest::keyClick(List(), Qt::Key_Delete);
  EXPECT_EQ(Entries(), (QStringList{"/v/1.avi", "/v/3.avi"}));

  // While an encoder runs the queue is locked, and Delete with it.
  Host().SelectEntry(0);
  Host().ShowRunning(true);
  QTest::keyClick(window.get(), Qt::Key_Delete);
  QTest::keyClick(List(), Qt::Key_Delete);
  EXPECT_EQ(Entries().size(), 2);
  Host().ShowRunning(false);
  List()->setFocus(Qt::TabFocusReason);
  QTest::keyClick(List(), Qt::Key_Delete);
  EXPECT_EQ(Entries(), (QStringList{"/v/3.avi"}));
}

TEST_F(MainKeyboardTest, f2EditsTheEntryInPlaceEnterKeepsAndEscapeDropsTheEdit) {
  StartWithFocusedList();
  struct Case {
    Qt::Key end;
    QString second;
  };
  for (const Case& c : {Case{Qt::Key_Escape, "/v/2.avi"}, Case{Qt::Key_Return, "/v/new.avi"}}) {
    QTest::keyClick(List(), Qt::Key_F2);
    // The editor opens over the entry and takes the keys.
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr) << FocusName().toStdString();
    ASSERT_TRUE(List()->isAncestorOf(editor));
    EXPECT_EQ(editor->text(), "/v/2.avi");
    // Delete belongs to the text being edited, not to Remove.
    QTest::keyClick(editor, Qt::Key_Delete);
    QTest::keyClicks(editor, "/v/new.avi");
    QTest::keyClick(editor, c.end);
    // The editor hands its text over once the key has been handled.
    QTRY_VERIFY_WITH_TIMEOUT(List()->hasFocus(), kWaitMs);
    EXPECT_EQ(Entries(), (QStringList{"/v/1.avi", c.second, "/v/3.avi"}));
  }
}

TEST_F(MainKeyboardTest, altMnemonicsStillReachTheirCommands) {
  StartWithFocusedList();
  int fileDialogs = 0;
  prompts.modal = [&fileDialogs](QDialog* dialog) {
    if (qobject_cast<QFileDialog*>(dialog)) ++fileDialogs;
    return int(QDialog::Rejected);
  };
  QTest::keyClick(window.get(), Qt::Key_A, Qt::AltModifier);  // "&Add"
  // The button shows itself pressed for a moment before it clicks.
  QTRY_COMPARE_WITH_TIMEOUT(fileDialogs, 1, kWaitMs);
}

// Each dialog's Tab order goes round and comes back, also through its folder tree.
TEST_F(MainKeyboardTest, tabGoesRoundEveryDialog) {
  Start(nullptr);
  // Not the power-off count-down: showing it starts counting.
  for (const char* name : {"TFrmBatchAdd", "TFrmDirectory", "TfrmSetting", "TfrmOverWrite"}) {
    auto* dialog = Find<QDialog>(window.get(), name);
    dialog->show();
    dialog->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog, kWaitMs)) << name;
    QTRY_VERIFY_WITH_TIMEOUT(QApplication::focusWidget() != nullptr, kWaitMs);
    const QStringList forward = WalkTabOrder();
    EXPECT_GE(forward.size(), 2) << name << ": " << forward.join(' ').toStdString();
    EXPECT_EQ(WalkTabOrder(Qt::ShiftModifier).size(), forward.size()) << name;
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(dialog->isVisible()) << name << ": Escape did not close it";
  }
}

}  // namespace
