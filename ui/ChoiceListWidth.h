// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QComboBox;

// Keeps a drop-down list at least as wide as its widest item needs in the
// list's own font and style, so no value hides under the arrow. The width is
// measured again whenever the skin or the font changes.
void KeepWidestItemVisible(QComboBox* list);

// The width of the field that shows the list's value when the list is
// `width` pixels wide, in its own style (frame, paddings and arrow taken off).
int ValueFieldWidth(const QComboBox* list, int width);
