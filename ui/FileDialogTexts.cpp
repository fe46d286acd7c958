// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/FileDialogTexts.h"

#include <algorithm>
#include <utility>

#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QListView>
#include <QScrollBar>
#include <QStyle>

void MakeFileDialogReadable(QFileDialog* dialog) {
  // With the details hidden, Qt names each filter without its patterns, which is why
  // SelectedFilterGroup also matches by prefix.
  dialog->setOption(QFileDialog::HideNameFilterDetails);
  // Qt labels only the name field; its two lists get their captions too.
  const std::pair<const char*, const char*> captions[] = {{"lookInLabel", "lookInCombo"},
                                                          {"fileTypeLabel", "fileTypeCombo"}};
  // Looked up by Qt's own object names; a pair with either widget missing is skipped, and a buddy
  // that is already set is kept.
  for (const auto& [labelName, listName] : captions) {
    auto* label = dialog->findChild<QLabel*>(QString::fromLatin1(labelName));
    auto* list = dialog->findChild<QComboBox*>(QString::fromLatin1(listName));
    if (label && list && !label->buddy()) label->setBuddy(list);
  }
  auto* sideBar = dialog->findChild<QListView*>(QStringLiteral("sidebar"));
  // With no side bar or no model there is nothing to measure, and its width is left as it is.
  if (!sideBar || !sideBar->model()) return;
  int widest = 0;
  // The widest place name, measured in the side bar's own font over column 0 of every row.
  for (int row = 0; row < sideBar->model()->rowCount(); ++row)
    widest = std::max(widest, sideBar->fontMetrics().horizontalAdvance(
                                  sideBar->model()->index(row, 0).data().toString()));
  // An icon size that is not set falls back to 16 px.
  const int icon = sideBar->iconSize().width() > 0 ? sideBar->iconSize().width() : 16;
  // The item's spacing around its icon and text, the frame, and a scroll bar
  // should the places outgrow the height.
  const int spacing =
      4 * (sideBar->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, sideBar) + 1);
  // Example: name 90, icon 16, spacing 12, a frame of 1 on each side and a 15 px scroll bar: 90 +
  // 16 + 12 + 2 + 15 = 135 px minimum.
  sideBar->setMinimumWidth(widest + icon + spacing + 2 * sideBar->frameWidth() +
                           sideBar->verticalScrollBar()->sizeHint().width());
}

qsizetype SelectedFilterGroup(const QFileDialog& dialog, const QStringList& filters) {
  const QString selected = dialog.selectedNameFilter();
  const qsizetype group = filters.indexOf(selected);
  // An exact match wins; an empty selection returns indexOf's -1 at once and skips the prefix
  // search.
  if (group >= 0 || selected.isEmpty()) return group;
  for (qsizetype i = 0; i < filters.size(); ++i)
    if (filters[i].startsWith(selected + QStringLiteral(" ("))) return i;
  return -1;
}
