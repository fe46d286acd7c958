// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringList>

class QFileDialog;

// Makes a non-native file dialog's own texts readable: the filter list names
// each group without its long pattern list, the side bar is wide enough for
// its places' names ("Computer" in the user's language), and the folder and
// filter lists are named for screen readers by the captions beside them.
// Call it once the dialog's filters are set.
void MakeFileDialogReadable(QFileDialog* dialog);

// The position in `filters` of the group chosen in such a dialog, -1 for none:
// with the details hidden Qt may name it without its patterns.
qsizetype SelectedFilterGroup(const QFileDialog& dialog, const QStringList& filters);
