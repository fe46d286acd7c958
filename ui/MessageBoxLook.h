// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QMessageBox;

// Readies a message box before it is shown: its icon is drawn for the
// screen's pixel ratio (sharp at any scale), and the box is wide enough that
// the title bar shows its whole title beside the desktop's buttons.
void FitMessageBox(QMessageBox& box);
