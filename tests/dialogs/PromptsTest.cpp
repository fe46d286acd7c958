// SPDX-License-Identifier: GPL-3.0-or-later
// The real message box of a question with details: what it shows and answers.
#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

#include "ui/Prompts.h"

namespace {

TEST(Prompts, aQuestionShowsItsDetailsOnlyWhenThereAreAny) {
  struct Case {
    QString details;
    QMessageBox::StandardButton press;
    bool answer;
  };
  for (const Case& c :
       {Case{"/v/a.avi\r\n    The file does not exist.\r\n", QMessageBox::Yes, true},
        Case{QString(), QMessageBox::No, false}}) {
    QString caption, text, details;
    QTimer::singleShot(0, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      ASSERT_NE(box, nullptr);
      caption = box->windowTitle();
      text = box->text();
      details = box->detailedText();
      box->button(c.press)->click();
    });
    QtPrompts prompts;
    EXPECT_EQ(prompts.AskYesNoDetailed(nullptr, "Velbrin", "a.avi: gone", c.details), c.answer);
    EXPECT_EQ(caption, "Velbrin");
    EXPECT_EQ(text, "a.avi: gone");
    EXPECT_EQ(details, QString(c.details).remove(QChar('\r')));  // the box keeps LF only
  }
}

}  // namespace
