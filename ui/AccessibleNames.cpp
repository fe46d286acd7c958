// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/AccessibleNames.h"

#include <QAccessible>
#include <QLabel>
#include <QString>
#include <QtGlobal>

QString AccessibleNameFromCaption(const QString& caption) {
  QString name;
  for (qsizetype i = 0; i < caption.size(); ++i) {
    // An ampersand is skipped and the character after it kept: "&Name:" becomes "Name", "&&" gives
    // one "&", and a trailing "&" stays.
    if (caption[i] == u'&' && i + 1 < caption.size()) ++i;
    name += caption[i];
  }
  // Trimming before the colon loop finds a colon followed by spaces; trimming again after it drops
  // spaces that stood before the colon.
  name = name.trimmed();
  // ASCII and full-width colons: a screen reader would say them.
  while (name.endsWith(u':') || name.endsWith(QChar(0xFF1A))) name.chop(1);
  return name.trimmed();
}

void NameControlsAfterTheirLabels(QWidget* window) {
  for (QLabel* label : window->findChildren<QLabel*>()) {
    if (QWidget* control = label->buddy())
      control->setAccessibleName(AccessibleNameFromCaption(label->text()));
  }
}

void AnnounceToScreenReaders(QObject* from, const QString& text) {
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
  QAccessibleAnnouncementEvent event(from, text);
  QAccessible::updateAccessibility(&event);
#else
  (void)from;
  (void)text;
#endif
}
