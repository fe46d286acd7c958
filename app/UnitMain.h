// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>

#include <QMainWindow>
#include <QString>

#include "app/MainServices.h"
#include "app/MainTexts.h"
#include "common/LanguageApplication.h"
#include "engine/ConversionRun.h"

class QMenu;
class QueueModel;
class TFrmBatchAdd;
class TFrmDirectory;
class TfrmOverWrite;
class TfrmPowerOffWindows;
class TfrmSetting;
class TsuiSkinEngine;

namespace Ui {
class TfrmMain;
}

// The main window: the queue, the six choices, the status area, the output
// folder and the Start/Stop command, plus the menus. It owns the conversion
// run (which holds the runner and all run state) and its dialogs, all made
// (hidden) by the constructor. The run reaches it as its IRunHost. Tests reach its controls and
// dialogs by objectName, as a user's view of the window.
class TfrmMain : public QMainWindow, public IRunHost {
  Q_OBJECT

 public:
  explicit TfrmMain(const MainServices& services = {}, QWidget* parent = nullptr);
  ~TfrmMain() override;

  void FormCreate();
  void FormShow();
  void FormClose();
  void editOutputFolderChange();

  // The queue.
  void AddFileToList(const QString& path);
  void AddFilesFromFolder(const std::string& folder, bool subDirs, const std::string& extension);

  // Commands.
  void ActionFileAddExecute();
  void ActionFileBatchAddExecute();
  void ActionFileDeleteExecute();
  void ActionFileClearAllExecute();
  void ActionFileMoveUpExecute();
  void ActionFileMoveDownExecute();
  void ActionConvertNowExecute();
  void ActionSetDirectoryExecute();
  void ActionExitExecute();
  void N_SettingClick();
  void N_SkinClick(int index);

  // The language file's kept texts, read-only, and the conversion run.
  const MainTexts& Texts() const { return texts_; }
  const ConversionRun& Run() const { return run_; }
  ConversionRun& Run() { return run_; }
  // The entry's caption as path bytes.
  std::string EntryPath(int index) const;

  // The stored output folder's default: the user's videos folder with a trailing '/'.
  static std::string DefaultOutputFolder();

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  // IRunHost.
  int QueueCount() const override;
  std::string SelectEntry(int index) override;
  RunChoices Choices() const override;
  int AskOverwrite() override;
  void ShowRunning(bool encoderRunning) override;
  void ShowProgress(const std::optional<ProgressView>& progress) override;
  void ShowPowerOffCountdown() override;
  bool AskFinishQuestion(const RunReport& report) override;

  void SetUpControls();
  void SetUpMenus();
  void FillChoiceLists();
  void CreateDialogs();
  void SetControlsEnabled(bool enabled);
  void ApplyLanguage(const std::string& languageFileName);
  void ApplyJapaneseAdjustments();
  std::array<LanguageWindow, 6> LanguageWindows();
  QString LoadOutputFolder() const;
  void SaveOutputFolder();
  void AddPathToList(const std::string& path);
  int SelectedIndex() const;  // -1 when nothing is selected
  void MoveSelected(int step);
  void SelectRow(int row);

  std::unique_ptr<Ui::TfrmMain> ui;
  QMenu* PopupMenu = nullptr;
  TsuiSkinEngine* suiSkinEngine = nullptr;
  MainTexts texts_;

  QueueModel* queue_ = nullptr;
  IPrompts* prompts_ = nullptr;
  std::unique_ptr<IPrompts> ownPrompts_;
  TfrmPowerOffWindows* frmPowerOffWindows_ = nullptr;
  TfrmSetting* frmSetting_ = nullptr;
  TfrmOverWrite* frmOverWrite_ = nullptr;
  TFrmBatchAdd* frmBatchAdd_ = nullptr;
  TFrmDirectory* frmDirectory_ = nullptr;
  int announcedEntry_ = -1;  // the entry whose status line screen readers were last told
  int openFilterIndex_ = 0;  // the open-file dialog's remembered filter group
  bool shown_ = false;
  bool closing_ = false;
  // Last, so that it goes first: its runner stops while the rest is whole.
  ConversionRun run_;
};
