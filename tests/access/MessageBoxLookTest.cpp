// SPDX-License-Identifier: GPL-3.0-or-later
// Message boxes as the program shows them, at twice the normal scale
// (QT_SCALE_FACTOR=2, set for this test): sharp icons and whole titles.
#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QMessageBox>
#include <QStyle>
#include <QTimer>

#include <gtest/gtest.h>

#include "ui/ErrorDisplay.h"
#include "ui/Prompts.h"

namespace {

struct SeenBox {
  int width = 0;
  int titleWidth = 0;
  qreal iconRatio = 0;
  int iconDevicePixels = 0;
  int iconLogical = 0;
};

// Looks at the message box that `show` opens, then closes it.
SeenBox Look(const std::function<void()>& show) {
  SeenBox seen;
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    QFont bold = QApplication::font();
    bold.setBold(true);
    seen.width = box->width();
    seen.titleWidth = QFontMetrics(bold).horizontalAdvance(box->windowTitle());
    const auto* icon = box->findChild<QLabel*>(QStringLiteral("qt_msgboxex_icon_label"));
    if (icon) {
      seen.iconRatio = icon->pixmap().devicePixelRatio();
      seen.iconDevicePixels = icon->pixmap().width();
    }
    seen.iconLogical = box->style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, box);
    box->reject();
  });
  show();
  return seen;
}

void ExpectSharpAndWhole(const SeenBox& seen) {
  EXPECT_EQ(qApp->devicePixelRatio(), 2.0) << "run with QT_SCALE_FACTOR=2";
  // One pixmap pixel per screen pixel: nothing scaled up.
  EXPECT_EQ(seen.iconRatio, 2.0);
  EXPECT_EQ(seen.iconDevicePixels, seen.iconLogical * 2);
  // The title and a title bar's buttons beside it.
  EXPECT_GE(seen.width, seen.titleWidth + 100);
}

TEST(MessageBoxLook, questionsAndErrorsHaveSharpIconsAndWholeTitles) {
  const QString title = QStringLiteral("Velbrin 3GP Converter");
  QtPrompts prompts;
  ExpectSharpAndWhole(Look([&] { prompts.AskOkCancel(nullptr, title, QStringLiteral("Clear?")); }));
  ExpectSharpAndWhole(Look([&] { prompts.AskYesNo(nullptr, title, QStringLiteral("Open?")); }));
  SetErrorCaption(title);
  const ErrorSink previous = SetErrorSink({});
  ExpectSharpAndWhole(Look([] { ShowExceptionText(QStringLiteral("Unable to write to /x")); }));
  SetErrorSink(previous);
}

}  // namespace
