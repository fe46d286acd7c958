// SPDX-License-Identifier: GPL-3.0-or-later
#include <filesystem>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include "platform/SystemError.h"
#include "shutdown/UnitCloseWindows.h"
#include "shutdown/UnitSetting.h"
#include "tests/dialogs/DialogFixture.h"
#include "tests/support/qt/FindControl.h"
#include "ui/ErrorDisplay.h"

namespace {

using SettingsDialog = DialogTest;
using CountDown = DialogTest;

TEST_F(SettingsDialog, missingKeysShowOffAndThirtyThenOkWritesBothKeys) {
  TfrmSetting dialog;
  dialog.show();
  EXPECT_FALSE(Find<QCheckBox>(&dialog, "checkBoxAutoPowerOff")->isChecked());
  EXPECT_FALSE(Find<QLineEdit>(&dialog, "editWaitTime")->isEnabled());
  EXPECT_EQ(Find<QLineEdit>(&dialog, "editWaitTime")->text(), "30");
  EXPECT_FALSE(common_->ReadAutoPowerOff());

  // Ticking the box enables the edit at once, before OK is pressed.
  QTest::mouseClick(Find<QCheckBox>(&dialog, "checkBoxAutoPowerOff"), Qt::LeftButton);
  EXPECT_TRUE(Find<QLineEdit>(&dialog, "editWaitTime")->isEnabled());
  // Blanks around the number are accepted: " 45 " is stored and read back as 45.
  Find<QLineEdit>(&dialog, "editWaitTime")->setText(" 45 ");
  QTest::mouseClick(Find<QPushButton>(&dialog, "ButtonOK"), Qt::LeftButton);
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_TRUE(common_->ReadAutoPowerOff());
  EXPECT_EQ(common_->ReadAutoPowerOffWaitTime(), 45);

  // The next showing reads the file again, so a change made meanwhile shows.
  common_->Config().WriteInteger("setting", "autoPowerOff_WaitTime", 7);
  dialog.show();
  EXPECT_TRUE(Find<QCheckBox>(&dialog, "checkBoxAutoPowerOff")->isChecked());
  EXPECT_TRUE(Find<QLineEdit>(&dialog, "editWaitTime")->isEnabled());
  EXPECT_EQ(Find<QLineEdit>(&dialog, "editWaitTime")->text(), "7");
  QTest::mouseClick(Find<QCheckBox>(&dialog, "checkBoxAutoPowerOff"), Qt::LeftButton);
  EXPECT_FALSE(Find<QLineEdit>(&dialog, "editWaitTime")->isEnabled());
  // Coming back from being minimized is no new showing: the edits stay.
  Find<QLineEdit>(&dialog, "editWaitTime")->setText("12");
  dialog.setWindowState(Qt::WindowMinimized);
  dialog.setWindowState(Qt::WindowNoState);
  EXPECT_FALSE(Find<QCheckBox>(&dialog, "checkBoxAutoPowerOff")->isChecked());
  EXPECT_EQ(Find<QLineEdit>(&dialog, "editWaitTime")->text(), "12");
}

TEST_F(SettingsDialog, okUntickedStoresWaitTimeWithoutRangeCheck) {
  TfrmSetting dialog;
  for (const char* text : {"-7", "0", "+12", "2147483647", "-2147483648"}) {
    dialog.show();
    Find<QLineEdit>(&dialog, "editWaitTime")->setText(text);
    dialog.ButtonOKClick();
    // Reading with a default of -1 tells a written 0 apart from a missing key.
    EXPECT_EQ(common_->Config().ReadInteger("setting", "autoPowerOff", -1), 0) << text;
    // Negative and zero waits are stored just as parsed; StrToInt gives the expected number for
    // each text.
    EXPECT_EQ(common_->ReadAutoPowerOffWaitTime(), StrToInt(text)) << text;
    EXPECT_FALSE(dialog.isVisible());
  }
  // The minimum is written as -2147483647 - 1 because the literal 2147483648 does not fit an int,
  // and negating it would give a wider type.
  EXPECT_EQ(common_->ReadAutoPowerOffWaitTime(), -2147483647 - 1);
}

TEST_F(SettingsDialog, textThatIsNoIntegerRaisesAndWritesNothing) {
  WriteConfig("[setting]\r\nautoPowerOff=1\r\nautoPowerOff_WaitTime=20\r\n");
  // before is the exact file text, so any rewrite, even one with the same values, is caught.
  const std::string before = ConfigText();
  TfrmSetting dialog;
  // "2147483648" and "-2147483649" lie just outside the int range; "+12" passes above while "+-3"
  // and "0x10" fail, so only decimal with at most one sign is taken.
  for (const char* text :
       {"", "  ", "abc", "12x", "1.5", "1 2", "+-3", "0x10", "2147483648", "-2147483649"}) {
    dialog.show();
    // Unticking shows the wait text is parsed even when power-off is off.
    Find<QCheckBox>(&dialog, "checkBoxAutoPowerOff")->setChecked(false);
    Find<QLineEdit>(&dialog, "editWaitTime")->setText(text);
    try {
      // Called directly, the ConvertError reaches the test instead of a sink.
      dialog.ButtonOKClick();
      // Reached only if no exception was thrown.
      ADD_FAILURE() << "accepted '" << text << "'";
    } catch (const ConvertError& error) {
      EXPECT_EQ(std::string(error.what()),
                "'" + std::string(text) + "' is not a valid integer value");
    }
    EXPECT_TRUE(dialog.isVisible()) << text;
    EXPECT_EQ(ConfigText(), before) << text;
  }
  // Clicked, the error is shown and the dialog stays open.
  QStringList shown;
  const ErrorSink previous = SetErrorSink([&](const QString& text) { shown << text; });
  // The edit still holds "-2147483649" from the last loop pass, so that is the message shown.
  QTest::mouseClick(Find<QPushButton>(&dialog, "ButtonOK"), Qt::LeftButton);
  SetErrorSink(previous);
  EXPECT_EQ(shown, QStringList{"'-2147483649' is not a valid integer value"});
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_EQ(ConfigText(), before);
}

TEST_F(SettingsDialog, cancelEscapeAndCloseBoxWriteNothing) {
  TfrmSetting dialog;
  auto edit = [&] {
    dialog.show();
    Find<QCheckBox>(&dialog, "checkBoxAutoPowerOff")->setChecked(true);
    Find<QLineEdit>(&dialog, "editWaitTime")->setText("99");
  };
  edit();
  QTest::mouseClick(Find<QPushButton>(&dialog, "ButtonCancel"), Qt::LeftButton);
  EXPECT_FALSE(dialog.isVisible());
  edit();
  QTest::keyClick(&dialog, Qt::Key_Escape);
  EXPECT_FALSE(dialog.isVisible());
  edit();
  dialog.close();
  EXPECT_FALSE(dialog.isVisible());
  // An empty text means none of the three ways of closing wrote anything to the config.
  EXPECT_EQ(ConfigText(), "");
}

TEST_F(SettingsDialog, enterActsOnTheFocusedButtonElseOnOk) {
  // Enter on Cancel cancels; on OK or in the edit it saves.
  const struct {
    const char* focus;  // where Enter is pressed
    bool saves;
  } cases[] = {{"ButtonCancel", false}, {"ButtonOK", true}, {"editWaitTime", true}};
  TfrmSetting dialog;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.focus);
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
      // The config is emptied before every press, so a wait of 30, the default for a missing key,
      // shows that nothing was saved.
      WriteConfig("");
      dialog.show();
      Find<QCheckBox>(&dialog, "checkBoxAutoPowerOff")->setChecked(true);
      Find<QLineEdit>(&dialog, "editWaitTime")->setText("42");
      QWidget* focus = Find<QWidget>(&dialog, c.focus);
      focus->setFocus();
      QTest::keyClick(focus, key);
      EXPECT_FALSE(dialog.isVisible()) << key;
      EXPECT_EQ(common_->ReadAutoPowerOffWaitTime(), c.saves ? 42 : 30) << key;
    }
  }
}

TEST_F(SettingsDialog, onlyTheValueOneSwitchesPowerOffOn) {
  const std::pair<const char*, bool> cases[] = {{"1", true},  {" 1 ", true}, {"0", false},
                                                {"2", false}, {"-1", false}, {"yes", false}};
  TfrmSetting dialog;
  for (const auto& [value, on] : cases) {
    // Section and key are written in a letter case other than the one used elsewhere, and are
    // still found.
    WriteConfig(std::string("[Setting]\nAUTOPOWEROFF=") + value + "\n");
    // Only "1", also with blanks around it, switches power-off on; "2", "-1" and "yes" count as
    // off.
    EXPECT_EQ(common_->ReadAutoPowerOff(), on) << value;
    dialog.show();
    EXPECT_EQ(Find<QCheckBox>(&dialog, "checkBoxAutoPowerOff")->isChecked(), on) << value;
    EXPECT_EQ(Find<QLineEdit>(&dialog, "editWaitTime")->isEnabled(), on) << value;
    dialog.hide();
  }
  WriteConfig("[setting]\nautoPowerOff_WaitTime=soon\n");
  // A wait that is no integer falls back to 30.
  EXPECT_EQ(common_->ReadAutoPowerOffWaitTime(), 30);
}

// Runs `ticks` ticks of the fake clock and returns the Yes caption after each.
QStringList Tick(TfrmPowerOffWindows& dialog, int ticks) {
  // TimerTimer is called directly, once per tick, so no real second has to pass.
  QStringList captions;
  for (int i = 0; i < ticks; ++i) {
    dialog.TimerTimer();
    captions << Find<QPushButton>(&dialog, "buttonYes")->text();
  }
  return captions;
}

// After its one power-off request the dialog is closed as accepted, its timer
// stopped, and later ticks ask nothing more.
void ExpectOneRequestAndClosed(TfrmPowerOffWindows& dialog, const int& requests) {
  // requests is a reference, so the count is read again after the extra ticks.
  EXPECT_EQ(requests, 1);
  EXPECT_FALSE(dialog.Timer().isActive());
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  // Thirty further ticks must leave the count at one request.
  Tick(dialog, 30);
  EXPECT_EQ(requests, 1);
}

TEST_F(CountDown, countsDownAndRequestsPowerOffOnceWhenTheCountRunsOut) {
  TfrmPowerOffWindows dialog;
  dialog.show();
  EXPECT_TRUE(dialog.Timer().isActive());
  // One tick per 1000 ms makes the caption count seconds.
  EXPECT_EQ(dialog.Timer().interval(), 1000);
  EXPECT_EQ(dialog.WaitSeconds(), 30);
  EXPECT_EQ(Find<QPushButton>(&dialog, "buttonYes")->text(), "Yes(30)");

  // From a wait of 30, 29 ticks step the caption from Yes(29) to Yes(1) without any request.
  const QStringList first = Tick(dialog, 29);
  EXPECT_EQ(first.front(), "Yes(29)");
  EXPECT_EQ(first.back(), "Yes(1)");
  EXPECT_EQ(powerOff_.requests, 0);
  EXPECT_TRUE(dialog.isVisible());

  // The 30th tick shows Yes(0) and sends the request.
  EXPECT_EQ(Tick(dialog, 1).front(), "Yes(0)");
  // A tick already queued when the timer stopped asks nothing more.
  ExpectOneRequestAndClosed(dialog, powerOff_.requests);
}

TEST_F(CountDown, waitOfZeroOrLessShowsNegativeNumberAndRequestsAtFirstTick) {
  // The caption after the first tick is the wait minus one, and a request goes out once it is zero
  // or less: a wait of 1 gives Yes(0), 0 gives Yes(-1), -5 gives Yes(-6).
  const std::pair<int, const char*> cases[] = {{0, "Yes(-1)"}, {-5, "Yes(-6)"}, {1, "Yes(0)"}};
  TfrmPowerOffWindows dialog;
  for (const auto& [wait, caption] : cases) {
    // The same dialog is shown again for each case, so every showing must read the wait afresh.
    common_->Config().WriteInteger("setting", "autoPowerOff_WaitTime", wait);
    // Reset so that each case counts its own single request.
    powerOff_.requests = 0;
    dialog.show();
    EXPECT_EQ(Tick(dialog, 1).front(), caption) << wait;
    EXPECT_EQ(powerOff_.requests, 1) << wait;
    EXPECT_FALSE(dialog.isVisible()) << wait;
  }
}

TEST_F(CountDown, noEnterEscapeAndCloseBoxCancelTheCountDown) {
  const std::function<void(TfrmPowerOffWindows&)> cancels[] = {
      [](TfrmPowerOffWindows& d) {
        QTest::mouseClick(Find<QPushButton>(&d, "buttonNo"), Qt::LeftButton);
      },
      [](TfrmPowerOffWindows& d) { QTest::keyClick(&d, Qt::Key_Return); },
      [](TfrmPowerOffWindows& d) { QTest::keyClick(&d, Qt::Key_Escape); },
      [](TfrmPowerOffWindows& d) { d.close(); },
  };
  // A wait of 3 with two ticks leaves the count at one, so no request happens before the cancel.
  common_->Config().WriteInteger("setting", "autoPowerOff_WaitTime", 3);
  TfrmPowerOffWindows dialog;
  int n = 0;
  for (const auto& cancel : cancels) {
    dialog.show();
    Tick(dialog, 2);
    cancel(dialog);
    EXPECT_FALSE(dialog.isVisible()) << n;
    EXPECT_FALSE(dialog.Timer().isActive()) << n;
    // Cancelling resets the elapsed ticks to 0 and ends the dialog as rejected.
    EXPECT_EQ(dialog.TicksElapsed(), 0) << n;
    EXPECT_EQ(dialog.result(), QDialog::Rejected) << n;
    ++n;
  }
  EXPECT_EQ(powerOff_.requests, 0);
}

TEST_F(CountDown, yesRequestsOnceAndNewShowingStartsAfreshWithItsFullCount) {
  TfrmPowerOffWindows dialog;
  dialog.SetYesCaption("Ja");
  dialog.show();
  // The custom caption "Ja" replaces "Yes"; four ticks from 30 give "Ja(26)".
  EXPECT_EQ(Tick(dialog, 4).back(), "Ja(26)");
  QTest::mouseClick(Find<QPushButton>(&dialog, "buttonYes"), Qt::LeftButton);
  ExpectOneRequestAndClosed(dialog, powerOff_.requests);

  // The new wait is written while the dialog is hidden and must be read at the next show.
  common_->Config().WriteInteger("setting", "autoPowerOff_WaitTime", 5);
  dialog.show();
  // Never the last count of the showing before.
  EXPECT_EQ(Find<QPushButton>(&dialog, "buttonYes")->text(), "Ja(5)");
  EXPECT_EQ(dialog.TicksElapsed(), 0);
  EXPECT_EQ(Tick(dialog, 1).front(), "Ja(4)");
  // No ends this showing without a request, so the count stays at one.
  dialog.buttonNoClick();
}

TEST_F(CountDown, modalShowingEndsOnTheRealTimerWithOneRequest) {
  common_->Config().WriteInteger("setting", "autoPowerOff_WaitTime", 1);
  TfrmPowerOffWindows dialog;
  // A bound that only a broken count-down reaches.
  QTimer::singleShot(15000, &dialog, [&] { dialog.done(-1); });
  // exec runs a modal loop driven by the real 1000 ms timer; a wait of 1 ends it after one tick.
  EXPECT_EQ(dialog.exec(), QDialog::Accepted);
  EXPECT_EQ(powerOff_.requests, 1);
  EXPECT_EQ(Find<QPushButton>(&dialog, "buttonYes")->text(), "Yes(0)");
}

TEST_F(CountDown, aRefusedRequestIsShownWithTheSystemsReason) {
  WriteConfig("[setting]\nautoPowerOff_WaitTime=1\n");
  std::filesystem::create_directories(program_ / "language");
  // The language file supplies the failure text, whose %s takes the reason the power-off service
  // reports.
  WriteFileBytes(program_ / "language" / "en.ini",
                 "[frmPowerOffWindows]\nmsgPowerOffFailed=Not switched off: %s\n");
  // The recording service refuses every request with this reason until it is cleared.
  powerOff_.refusal = "Interactive authentication required.";
  QStringList shown;
  const ErrorSink previous = SetErrorSink([&](const QString& text) { shown << text; });
  // Both ways to request, the last tick and the Yes button, must show the refusal.
  const std::function<void(TfrmPowerOffWindows&)> requests[] = {
      [](TfrmPowerOffWindows& d) { Tick(d, 1); },
      [](TfrmPowerOffWindows& d) {
        QTest::mouseClick(Find<QPushButton>(&d, "buttonYes"), Qt::LeftButton);
      },
  };
  TfrmPowerOffWindows dialog;
  for (const auto& request : requests) {
    dialog.show();
    request(dialog);
  }
  SetErrorSink(previous);
  EXPECT_EQ(powerOff_.requests, 2);
  // One message per refused request, so two identical ones.
  EXPECT_EQ(shown, QStringList(2, "Not switched off: Interactive authentication required."));
  // One that goes through says nothing.
  powerOff_.refusal.clear();
  dialog.show();
  Tick(dialog, 1);
  // Still two entries: the third request, which goes through, adds no message.
  EXPECT_EQ(shown.size(), 2);
}

}  // namespace
