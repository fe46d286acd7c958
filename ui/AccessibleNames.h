// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QObject;
class QString;
class QWidget;

// The name a screen reader says for a control, from the caption that names
// it on screen: mnemonic marks and a closing colon dropped.
QString AccessibleNameFromCaption(const QString& caption);

// Names every control of the window that a label names (its buddy) after
// that label's current text, so it follows the language. Run it again after
// the texts change.
void NameControlsAfterTheirLabels(QWidget* window);

// Has a screen reader say the text now, without moving the focus: for a
// status that changes while the user works elsewhere. Qt before 6.8 has no
// way to; there the text is read when its control is visited.
void AnnounceToScreenReaders(QObject* from, const QString& text);
