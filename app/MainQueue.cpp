// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's queue: additions from the open-file dialog, drops and the
// folder scan, and the commands on the selected entry.
#include <algorithm>

#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QMimeData>
#include <QUrl>

#include "app/OpenVideoDialog.h"
#include "app/UnitMain.h"
#include "queue/FolderScan.h"
#include "queue/QueueModel.h"
#include "queue/QueueRules.h"
#include "queue/Unit_batch.h"
#include "ui/FileDialogTexts.h"
#include "services/PathText.h"
#include "ui/Prompts.h"
#include "ui_UnitMain.h"

namespace {

constexpr qint64 kScanPumpIntervalMs = 4;

// Only files from the file manager are taken; dragged text or web links are not.
bool CarriesLocalFiles(const QMimeData* data) {
  if (!data) return false;
  const QList<QUrl> urls = data->urls();
  return std::any_of(urls.begin(), urls.end(), [](const QUrl& url) { return url.isLocalFile(); });
}

}  // namespace

void TfrmMain::AddFileToList(const QString& path) {
  if (IsSupportedPath(TextToPath(path))) queue_->Append(path);
}

void TfrmMain::AddPathToList(const std::string& path) {
  if (IsSupportedPath(path)) queue_->Append(PathToText(path));
}

void TfrmMain::AddFilesFromFolder(const std::string& folder, bool subDirs,
                                  const std::string& extension) {
  FolderScanCallbacks callbacks;
  callbacks.addFile = [this](const std::string& path) { AddPathToList(path); };
  // The window is kept responsive, but events are handled a few times per
  // frame rather than after every one of a big tree's entries.
  // The first entry already lets waiting events in.
  QElapsedTimer sincePump;
  callbacks.afterEntry = [&sincePump] {
    if (sincePump.isValid() && sincePump.elapsed() < kScanPumpIntervalMs) return;
    QCoreApplication::processEvents();
    sincePump.start();
  };
  // Closing the window ends a scan that is still going.
  callbacks.cancelled = [this] { return closing_; };
  ScanFolder(folder, subDirs, extension, callbacks);
}

int TfrmMain::SelectedIndex() const {
  const QModelIndexList rows = ui->listViewFiles->selectionModel()->selectedRows();
  return rows.isEmpty() ? -1 : rows.front().row();
}

void TfrmMain::SelectRow(int row) {
  queue_->Publish();
  const QModelIndex index = queue_->index(row, 0);
  ui->listViewFiles->selectionModel()->setCurrentIndex(
      index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  ui->listViewFiles->scrollTo(index);
}

void TfrmMain::ActionFileAddExecute() {
  OpenVideoDialog dialog(this);
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setOption(QFileDialog::ReadOnly, false);
  dialog.setWindowTitle(texts_.openDialogTitle);
  dialog.setFileMode(QFileDialog::ExistingFiles);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setSizeGripEnabled(true);
  QStringList filters;
  for (const std::string& filter :
       FilterTextToNameFilters(OpenDialogFilterText(texts_.openDialogFilters)))
    filters << QString::fromStdString(filter);
  dialog.setNameFilters(filters);
  MakeFileDialogReadable(&dialog);
  dialog.selectNameFilter(filters.value(openFilterIndex_));
  dialog.selectFile(QString());
  if (prompts_->ExecModal(&dialog) != QDialog::Accepted) return;
  const QStringList files = dialog.ChosenFiles();
  if (files.isEmpty()) return;
  const qsizetype group = SelectedFilterGroup(dialog, filters);
  if (group >= 0) openFilterIndex_ = static_cast<int>(group);
  for (const QString& file : files) {
    if (file.isEmpty()) break;
    AddFileToList(file);
  }
}

void TfrmMain::ActionFileBatchAddExecute() {
  frmBatchAdd_->show();
  frmBatchAdd_->raise();
  frmBatchAdd_->activateWindow();
}

void TfrmMain::ActionFileDeleteExecute() {
  const int row = SelectedIndex();
  if (row >= 0) queue_->Remove(row);
}

void TfrmMain::ActionFileClearAllExecute() {
  if (prompts_->AskOkCancel(this, texts_.Title, texts_.msgClearAll)) queue_->Clear();
}

void TfrmMain::ActionFileMoveUpExecute() { MoveSelected(-1); }

void TfrmMain::ActionFileMoveDownExecute() { MoveSelected(+1); }

void TfrmMain::MoveSelected(int step) {
  const int row = SelectedIndex();
  if (row < 0) return;
  const int target = row + step;
  if (target < 0 || target >= queue_->Count()) return;
  queue_->Swap(row, target);
  SelectRow(target);
}

void TfrmMain::dragEnterEvent(QDragEnterEvent* event) {
  if (CarriesLocalFiles(event->mimeData())) event->acceptProposedAction();
}

void TfrmMain::dragMoveEvent(QDragMoveEvent* event) {
  if (CarriesLocalFiles(event->mimeData())) event->acceptProposedAction();
}

void TfrmMain::dropEvent(QDropEvent* event) {
  // Not blocked while busy: entries dropped during a run wait for the next one.
  for (const QUrl& url : event->mimeData()->urls()) {
    if (url.isLocalFile()) AddPathToList(FileUrlToPath(url));
  }
  event->acceptProposedAction();
}
