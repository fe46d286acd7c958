// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/UnitMain.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLayout>
#include <QMenu>
#include <QScreen>
#include <QShortcut>

#include "app/ActionBinding.h"
#include "app/PlainToolTip.h"
#include "common/Settings.h"
#include "common/LanguageTable.h"
#include "common/Unit_common.h"
#include "console/ConsoleIO.h"
#include "engine/ConversionSettings.h"
#include "engine/UnitOverWrite.h"
#include "queue/QueueModel.h"
#include "queue/Unit_batch.h"
#include "queue/Unit_common_directory.h"
#include "shutdown/UnitCloseWindows.h"
#include "shutdown/UnitSetting.h"
#include "ui/AccessibleNames.h"
#include "ui/ErrorDisplay.h"
#include "services/PathText.h"
#include "ui/Prompts.h"
#include "ui/SkinEngine.h"
#include "ui_UnitMain.h"

namespace {

// The central widget's fixed size; the window's own height is this plus the menu bar.
constexpr int kClientWidth = 414;
constexpr int kClientHeight = 402;
// The width of the list's first column; the last column stretches to fill whatever width is left.
constexpr int kColumnWidth = 399;
// The number of N_ProductN menu entries; each of N_Product1 to N_Product7 must exist in the form,
// since the lookup result is used directly.
constexpr int kProductCount = 7;

}  // namespace

// Order matters here: setupUi comes before anything that touches ui, dialogs are created before
// prompts_ is chosen, and FormCreate comes last; queue_ is parented to the window, so Qt deletes
// it.
TfrmMain::TfrmMain(const MainServices& services, QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                              Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      ui(std::make_unique<Ui::TfrmMain>()),
      queue_(new QueueModel(this)),
      ownPrompts_(std::make_unique<QtPrompts>()),
      run_(*this, std::make_unique<TConsoleIO>()) {
  ui->setupUi(this);
  // The client area has a fixed size; the window adds the menu bar to it, at
  // whatever height the current skin gives the menu bar.
  centralWidget()->setFixedSize(kClientWidth, kClientHeight);
  // With SetFixedSize the window follows the layout's size hint, so adjustSize yields the fixed
  // client area plus the skin's menu bar.
  layout()->setSizeConstraint(QLayout::SetFixedSize);
  adjustSize();
  // The window is centred on the primary screen's available area; with no screen it keeps its
  // default position.
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
  // The engine is a child of the window; without frmCommon it gets an empty program folder and is
  // not registered with the shared services.
  suiSkinEngine = new TsuiSkinEngine(frmCommon ? frmCommon->ProgramFolder() : std::string(), this);
  if (frmCommon) frmCommon->SetSkinEngine(suiSkinEngine);
  SetUpControls();
  SetUpMenus();
  FillChoiceLists();
  CreateDialogs();
  // An injected prompts object is used but not owned; otherwise the window's own ownPrompts_ is
  // used.
  prompts_ = services.prompts ? services.prompts : ownPrompts_.get();
  FormCreate();
}

// The shared pointer is cleared only while it still refers to this window's engine, so an engine
// registered later is left alone.
TfrmMain::~TfrmMain() {
  // The run (the last member) goes first and its runner with it; then the rest.
  if (frmCommon && frmCommon->SkinEngine() == suiSkinEngine) frmCommon->SetSkinEngine(nullptr);
}

void TfrmMain::SetUpControls() {
  // The model must be set before the header calls, because the header has sections only once a
  // model supplies columns.
  ui->listViewFiles->setModel(queue_);
  ui->listViewFiles->horizontalHeader()->resizeSection(0, kColumnWidth);
  ui->listViewFiles->horizontalHeader()->setStretchLastSection(true);
  ui->listViewFiles->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  // Rows get a fixed height of the font's height plus 4 pixels.
  ui->listViewFiles->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
  // File names are shown as they are, never read as markup.
  ui->labelCurrentInfo->setTextFormat(Qt::PlainText);
  // The filter is parented to the label, so it is deleted along with it.
  ui->labelCurrentInfo->installEventFilter(new PlainToolTip(ui->labelCurrentInfo));

  BindButtonToAction(ui->buttonAdd, ui->ActionFileAdd);
  BindButtonToAction(ui->buttonDelete, ui->ActionFileDelete);
  BindButtonToAction(ui->buttonClearAll, ui->ActionFileClearAll);
  BindButtonToAction(ui->buttonMoveUp, ui->ActionFileMoveUp);
  BindButtonToAction(ui->buttonMoveDown, ui->ActionFileMoveDown);
  BindButtonToAction(ui->buttonConvert, ui->ActionConvertNow);
  BindButtonToAction(ui->BitBtnOutput, ui->ActionSetDirectory);

  connect(ui->editOutputFolder, &QLineEdit::textChanged, this, &TfrmMain::editOutputFolderChange);
  // Delete in the list is Remove, with its rules; an entry being edited keeps
  // the key for its text.
  auto* removeKey = new QShortcut(QKeySequence::Delete, ui->listViewFiles);
  // WidgetShortcut makes Delete fire only while the list itself has focus.
  removeKey->setContext(Qt::WidgetShortcut);
  connect(removeKey, &QShortcut::activated, this, [this] {
    // The shortcut does not follow the action's state, so this check is what keeps Delete inert
    // while SetControlsEnabled(false) holds during a run.
    if (ui->ActionFileDelete->isEnabled()) ui->ActionFileDelete->trigger();
  });

  const std::pair<QAction*, void (TfrmMain::*)()> commands[] = {
      {ui->ActionFileAdd, &TfrmMain::ActionFileAddExecute},
      {ui->ActionFileBatchAdd, &TfrmMain::ActionFileBatchAddExecute},
      {ui->ActionFileDelete, &TfrmMain::ActionFileDeleteExecute},
      {ui->ActionFileClearAll, &TfrmMain::ActionFileClearAllExecute},
      {ui->ActionFileMoveUp, &TfrmMain::ActionFileMoveUpExecute},
      {ui->ActionFileMoveDown, &TfrmMain::ActionFileMoveDownExecute},
      {ui->ActionConvertNow, &TfrmMain::ActionConvertNowExecute},
      {ui->ActionSetDirectory, &TfrmMain::ActionSetDirectoryExecute},
      {ui->ActionExit, &TfrmMain::ActionExitExecute},
  };
  // Once the window has closed its runner is gone: no command acts any more.
  for (const auto& [action, handler] : commands)
    connect(action, &QAction::triggered, this, [this, handler] {
      // The handler is captured by value into the slot; the inner reference capture is used only
      // during this call.
      if (!closing_) RunGuarded([&] { (this->*handler)(); });
    });
}

void TfrmMain::SetUpMenus() {
  const std::pair<QAction*, QAction*> fileEntries[] = {
      {ui->N1_1, ui->ActionFileAdd},    {ui->N1_11, ui->ActionFileBatchAdd},
      {ui->N1_2, ui->ActionFileDelete}, {ui->N1_3, ui->ActionFileClearAll},
      {ui->N1_5, ui->ActionFileMoveUp}, {ui->N1_6, ui->ActionFileMoveDown},
      {ui->N1_8, ui->ActionConvertNow}, {ui->N1_10, ui->ActionExit},
  };
  for (const auto& [entry, action] : fileEntries) BindEntryToAction(entry, action);
  // The separators keep the numbering of the entries around them.
  const char* separatorNames[] = {"N1_4", "N1_7", "N1_9"};
  // The first three separators in the File menu get the names in order; any further separator
  // keeps no name.
  int separator = 0;
  for (QAction* entry : ui->N_1->actions()) {
    if (entry->isSeparator() && separator < 3) entry->setObjectName(separatorNames[separator++]);
  }

  PopupMenu = new QMenu(ui->listViewFiles);
  PopupMenu->setObjectName(QStringLiteral("PopupMenu"));
  const std::pair<QAction*, QAction*> popEntries[] = {
      {ui->popMenu1, ui->ActionFileAdd},    {ui->popMenu2, ui->ActionFileBatchAdd},
      {ui->popMenu3, ui->ActionFileDelete}, {ui->popMenu4, ui->ActionFileClearAll},
      {ui->popMenu6, ui->ActionFileMoveUp}, {ui->popMenu7, ui->ActionFileMoveDown},
  };
  for (const auto& [entry, action] : popEntries) {
    BindEntryToAction(entry, action);
    PopupMenu->addAction(entry);
    // The separator after popMenu4 is named popMenu5 so the popup's numbering runs on without a
    // gap.
    if (entry == ui->popMenu4) PopupMenu->addSeparator()->setObjectName(QStringLiteral("popMenu5"));
  }
  // The request gives a point in viewport coordinates, which is mapped to global coordinates for
  // popup.
  connect(ui->listViewFiles, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    PopupMenu->popup(ui->listViewFiles->viewport()->mapToGlobal(at));
  });

  connect(ui->N_Setting, &QAction::triggered, this, &TfrmMain::N_SettingClick);
  for (int k = 1; k <= kSkinCount; ++k) {
    QAction* entry = findChild<QAction*>(QStringLiteral("N_Skin%1").arg(k));
    // Skin entries act as plain commands, with no check mark of their own.
    entry->setCheckable(false);
    connect(entry, &QAction::triggered, this, [this, k] { N_SkinClick(k); });
  }
  for (int n = 1; n <= kProductCount; ++n) {
    QAction* entry = findChild<QAction*>(QStringLiteral("N_Product%1").arg(n));
    // The product and help slots call through frmCommon without a null check, so they rely on main
    // keeping it set while the window lives.
    connect(entry, &QAction::triggered, this,
            [n] { RunGuarded([n] { frmCommon->OpenProductPage(n); }); });
  }
  const std::pair<QAction*, void (TfrmCommon::*)()> helpEntries[] = {
      {ui->N_LocalHelp, &TfrmCommon::OpenHelpFile}, {ui->N_HomePage, &TfrmCommon::OpenHomePage},
      {ui->N_Support, &TfrmCommon::OpenSupport},    {ui->N_FeedBack, &TfrmCommon::OpenFeedbackPage},
      {ui->N_Update, &TfrmCommon::OpenHomePage},
  };
  for (const auto& [entry, open] : helpEntries)
    connect(entry, &QAction::triggered, this,
            [open] { RunGuarded([open] { (frmCommon->*open)(); }); });
}

void TfrmMain::CreateDialogs() {
  frmPowerOffWindows_ = new TfrmPowerOffWindows(this);
  frmSetting_ = new TfrmSetting(this);
  frmOverWrite_ = new TfrmOverWrite(this);
  // The batch-add dialog reports a chosen folder through this callback, which runs the folder scan
  // with its event pumping and cancellation.
  frmBatchAdd_ = new TFrmBatchAdd(
      [this](const std::string& folder, bool subDirs, const std::string& extension) {
        AddFilesFromFolder(folder, subDirs, extension);
      },
      this);
  frmDirectory_ = new TFrmDirectory(this);
}

// Each window is paired with its language file section; ApplyLanguage and the Japanese adjustments
// walk this same list.
std::array<LanguageWindow, 6> TfrmMain::LanguageWindows() {
  return {{{"frmMain", this},
           {"frmDirectory", frmDirectory_},
           {"frmBatchAdd", frmBatchAdd_},
           {"frmOverWrite", frmOverWrite_},
           {"frmPowerOffWindows", frmPowerOffWindows_},
           {"frmSetting", frmSetting_}}};
}

void TfrmMain::ApplyLanguage(const std::string& languageFileName) {
  const LanguageTable table(languageFileName, frmCommon->LanguageIndex());
  // texts_ is replaced as a whole, so a text missing from the new file does not keep the previous
  // language's value.
  texts_ = ReadMainTexts(table);
  // Not the application's display name: X11 and Wayland would append it to
  // every window title.
  SetErrorCaption(texts_.Title);
  ui->labelCurrentInfo->setText(texts_.msgStatusReady);
  queue_->SetHeader(texts_.listHeader);
  // Captions are applied before the accessible names below, because those names are derived from
  // the captions now on screen.
  ApplyLanguageTexts(table, LanguageWindows());
  // Screen readers name each control as its caption or label does on screen.
  for (const LanguageWindow& named : LanguageWindows()) NameControlsAfterTheirLabels(named.window);
  ui->listViewFiles->setAccessibleName(AccessibleNameFromCaption(texts_.listHeader));
  // The status line's own name is what it says; its caption describes it.
  ui->labelCurrentInfo->setAccessibleDescription(
      AccessibleNameFromCaption(ui->labelCurrentDecrption->text()));
  frmPowerOffWindows_->SetYesCaption(table.Text("frmPowerOffWindows", "buttonYes"));
}

void TfrmMain::ApplyJapaneseAdjustments() {
  ApplyJapaneseFaces(LanguageWindows());
  // Japanese also hides the whole Tools menu.
  ui->N_Tools->menuAction()->setVisible(false);
}

void TfrmMain::FormCreate() {
  setAcceptDrops(true);
  // The runner's switches, the remembered overwrite answer and KeepGoing are
  // the run's, set where it is made.
}

void TfrmMain::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  // FormShow runs only on the first show; later shows, such as after a restore from minimized,
  // skip it.
  if (shown_) return;
  shown_ = true;
  RunGuarded([this] { FormShow(); });
}

void TfrmMain::FormShow() {
  // Japanese faces are set before the texts are applied.
  if (frmCommon->LanguageIndex() == kLanguageJapanese) ApplyJapaneseAdjustments();
  ApplyLanguage(frmCommon->LanguageFileName());
  // The skin step has its own RunGuarded, kept apart from reading the output folder after it.
  RunGuarded([] { frmCommon->ApplySkin(frmCommon->ReadSkinIndex()); });
  // Setting the text fires textChanged when it differs, so loading the folder also writes it
  // straight back through SaveOutputFolder.
  ui->editOutputFolder->setText(LoadOutputFolder());
}

void TfrmMain::closeEvent(QCloseEvent* event) {
  FormClose();
  // A close is never refused; FormClose runs first and shuts the run down.
  event->accept();
}

void TfrmMain::FormClose() {
  if (closing_) return;  // the runner is already gone
  // closing_ is set before Shutdown, so commands, and a folder scan's cancel check, already see
  // the window as closing while the runner stops.
  closing_ = true;
  run_.Shutdown();
}

// ActionConvertNow and ActionExit stay enabled during a run; only Convert's caption switches
// between Start and Stop.
void TfrmMain::SetControlsEnabled(bool enabled) {
  QWidget* const controls[] = {
      ui->listViewFiles,        ui->buttonAdd,          ui->buttonDelete,
      ui->buttonClearAll,       ui->buttonMoveUp,       ui->buttonMoveDown,
      ui->comboBoxVideoBitrate, ui->comboBoxFrameRate,  ui->comboBoxVideoSize,
      ui->comboBoxAudioBitrate, ui->comboBoxSampleRate, ui->comboBoxChannel,
      ui->editOutputFolder,
  };
  for (QWidget* control : controls) control->setEnabled(enabled);
  QAction* const actions[] = {
      ui->ActionFileAdd,      ui->ActionFileDelete,   ui->ActionFileClearAll, ui->ActionFileMoveUp,
      ui->ActionFileMoveDown, ui->ActionSetDirectory, ui->ActionFileBatchAdd,
  };
  for (QAction* action : actions) action->setEnabled(enabled);
  ui->ActionConvertNow->setText(enabled ? texts_.StringStartCaption : texts_.StringStopCaption);
}

QString TfrmMain::LoadOutputFolder() const {
  return PathToText(Settings::OutputFolder.Read(frmCommon->Config()));
}

void TfrmMain::SaveOutputFolder() {
  // This runs on every edit of the field, with the text converted back to path bytes.
  Settings::OutputFolder.Write(frmCommon->Config(), TextToPath(ui->editOutputFolder->text()));
}

void TfrmMain::editOutputFolderChange() {
  RunGuarded([this] { SaveOutputFolder(); });
}

void TfrmMain::ActionSetDirectoryExecute() {
  // The dialog opens on the current output folder, where the tree has it.
  frmDirectory_->SelectFolder(ui->editOutputFolder->text());
  // The field changes only when the dialog is accepted.
  if (prompts_->ExecModal(frmDirectory_) == QDialog::Accepted)
    ui->editOutputFolder->setText(frmDirectory_->ChosenFolder());
}

void TfrmMain::ActionExitExecute() { close(); }

void TfrmMain::N_SettingClick() {
  frmSetting_->show();
  frmSetting_->raise();
  frmSetting_->activateWindow();
}

void TfrmMain::N_SkinClick(int index) {
  RunGuarded([index] {
    frmCommon->ApplySkin(index);
    frmCommon->SaveSkinIndex(index);
  });
}

void TfrmMain::ActionConvertNowExecute() { run_.StartOrStop(); }

int TfrmMain::QueueCount() const { return queue_->Count(); }

std::string TfrmMain::EntryPath(int index) const { return TextToPath(queue_->Entry(index)); }

// SelectRow publishes the queue before selecting, so the row exists in the view even when it was
// added moments ago.
std::string TfrmMain::SelectEntry(int index) {
  SelectRow(index);
  return EntryPath(index);
}

RunChoices TfrmMain::Choices() const {
  // The six combo indexes are passed in a fixed order (size, video bitrate, frame rate, audio
  // bitrate, sample rate, channels), not in the order the combos are laid out.
  return {TextToPath(ui->editOutputFolder->text()),
          MakeConversionSettings(
              ui->comboBoxVideoSize->currentIndex(), ui->comboBoxVideoBitrate->currentIndex(),
              ui->comboBoxFrameRate->currentIndex(), ui->comboBoxAudioBitrate->currentIndex(),
              ui->comboBoxSampleRate->currentIndex(), ui->comboBoxChannel->currentIndex())};
}

int TfrmMain::AskOverwrite() {
  // The dialog's exec result is not used; the answer comes only from AnswerCode.
  prompts_->ExecModal(frmOverWrite_);
  return frmOverWrite_->AnswerCode();
}

void TfrmMain::ShowRunning(bool encoderRunning) { SetControlsEnabled(!encoderRunning); }

void TfrmMain::ShowProgress(const std::optional<ProgressView>& progress) {
  // No progress means idle: readers hear the ready text only if an entry was announced before, so
  // a second idle call in a row stays silent.
  if (!progress) {
    ui->labelCurrentInfo->setText(texts_.msgStatusReady);
    ui->progressBarCurrent->setValue(0);
    if (announcedEntry_ >= 0) AnnounceToScreenReaders(ui->labelCurrentInfo, texts_.msgStatusReady);
    announcedEntry_ = -1;
    return;
  }
  const int selected = SelectedIndex();
  // With nothing selected, the progress update is dropped and the status line is left as it was.
  if (selected < 0) return;
  ui->progressBarCurrent->setValue(progress->Position);
  // The position is 1-based: with the third of five entries selected, the line gets 3 and 5.
  const QString line =
      PathToText(FormatStatusLine(texts_.msgStatusRun.toStdString(), selected + 1, QueueCount(),
                                  progress->Span, EntryPath(selected)));
  ui->labelCurrentInfo->setText(line);
  ui->labelCurrentInfo->setToolTip(line);
  // Said once as each entry starts, not at every step of its progress.
  if (selected != announcedEntry_) AnnounceToScreenReaders(ui->labelCurrentInfo, line);
  announcedEntry_ = selected;
}

void TfrmMain::ShowPowerOffCountdown() { prompts_->ExecModal(frmPowerOffWindows_); }

bool TfrmMain::AskFinishQuestion(const RunReport& report) {
  // The question text and its detail text are both built from the same report and the same finish
  // texts.
  return prompts_->AskYesNoDetailed(this, texts_.Title,
                                    PathToText(FinishQuestionText(report, texts_.Finish)),
                                    PathToText(FinishDetailsText(report, texts_.Finish)));
}
