// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/MessageBoxLook.h"

#include <cmath>

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QIcon>
#include <QMessageBox>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QStyle>

namespace {

// What a desktop's title bar puts beside the title: its icon, its buttons
// and paddings, generously.
constexpr int kTitleBarRoom = 160;

QStyle::StandardPixmap StandardOf(QMessageBox::Icon kind) {
  switch (kind) {
    case QMessageBox::Information:
      return QStyle::SP_MessageBoxInformation;
    case QMessageBox::Warning:
      return QStyle::SP_MessageBoxWarning;
    case QMessageBox::Critical:
      return QStyle::SP_MessageBoxCritical;
    default:
      return QStyle::SP_MessageBoxQuestion;
  }
}

// The icon drawn at the pixel ratio: a coloured disc (a triangle for a
// warning) with its white sign.
QPixmap DrawnIcon(QMessageBox::Icon kind, int size, qreal ratio) {
  QPixmap pixmap(QSize(size, size) * ratio);
  pixmap.setDevicePixelRatio(ratio);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF area(1, 1, size - 2, size - 2);
  QString sign = QStringLiteral("?");
  QColor colour(0x1f, 0x5f, 0xbf);
  if (kind == QMessageBox::Warning) {
    QPainterPath triangle;
    triangle.moveTo(area.center().x(), area.top());
    triangle.lineTo(area.right(), area.bottom());
    triangle.lineTo(area.left(), area.bottom());
    triangle.closeSubpath();
    painter.fillPath(triangle, QColor(0xc8, 0x8a, 0x00));
    sign = QStringLiteral("!");
  } else {
    if (kind == QMessageBox::Critical) {
      colour = QColor(0xc0, 0x1c, 0x28);
      sign = QStringLiteral("\u00D7");
    } else if (kind == QMessageBox::Information) {
      sign = QStringLiteral("i");
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawEllipse(area);
  }
  QFont font = QApplication::font();
  font.setBold(true);
  font.setPixelSize(std::lround(size * 0.6));
  painter.setFont(font);
  painter.setPen(Qt::white);
  const QRectF signArea = kind == QMessageBox::Warning ? area.adjusted(0, size * 0.2, 0, 0) : area;
  painter.drawText(signArea, Qt::AlignCenter, sign);
  return pixmap;
}

QPixmap SharpIcon(const QMessageBox& box) {
  const int size = box.style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, &box);
  const qreal ratio = box.devicePixelRatio();
  const QIcon icon = box.style()->standardIcon(StandardOf(box.icon()), nullptr, &box);
  // A theme's scalable icon is sharp at any ratio; a small bitmap would be
  // scaled up and blurred, so it is drawn instead.
  const QSize wanted = QSize(size, size) * ratio;
  if (!icon.isNull() && icon.actualSize(wanted).width() >= wanted.width())
    return icon.pixmap(QSize(size, size), ratio);
  return DrawnIcon(box.icon(), size, ratio);
}

}  // namespace

void FitMessageBox(QMessageBox& box) {
  if (box.icon() != QMessageBox::NoIcon) box.setIconPixmap(SharpIcon(box));
  QFont titleFont = QApplication::font();
  titleFont.setBold(true);
  const int width = QFontMetrics(titleFont).horizontalAdvance(box.windowTitle()) + kTitleBarRoom;
  // The box sizes itself from its layout's minimum width when shown.
  auto* spacer = new QSpacerItem(width, 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
  if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
    grid->addItem(spacer, grid->rowCount(), 0, 1, grid->columnCount());
  else if (box.layout())
    box.layout()->addItem(spacer);
  else
    delete spacer;
}
