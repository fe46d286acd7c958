// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's six choice lists and the default output folder.

#include "app/UnitMain.h"
#include "common/Unit_common.h"
#include "engine/ConversionSettings.h"
#include "ui/ChoiceListWidth.h"
#include "services/DefaultFolders.h"
#include "ui_UnitMain.h"

void TfrmMain::FillChoiceLists() {
  const std::pair<QComboBox*, ConversionChoice> lists[] = {
      {ui->comboBoxVideoSize, ConversionChoice::VideoSize},
      {ui->comboBoxVideoBitrate, ConversionChoice::VideoBitrate},
      {ui->comboBoxFrameRate, ConversionChoice::FrameRate},
      {ui->comboBoxAudioBitrate, ConversionChoice::AudioBitrate},
      {ui->comboBoxSampleRate, ConversionChoice::SampleRate},
      {ui->comboBoxChannel, ConversionChoice::Channels},
  };
  // The six lists sit two abreast in a window of fixed width: slimmer side
  // paddings than the skin's leave room for the widest value in every skin
  // and language. Only the paddings: the skin still draws the lists.
  ui->groupBoxSettings->setStyleSheet(
      QStringLiteral("QComboBox { padding-left: 3px; padding-right: 2px; }"));
  for (const auto& [list, choice] : lists) {
    list->clear();
    for (const std::string& text : ChoiceItemTexts(choice))
      list->addItem(QString::fromStdString(text));
    list->setCurrentIndex(ChoiceDefaultIndex(choice));
    KeepWidestItemVisible(list);
  }
}

std::string TfrmMain::DefaultOutputFolder() { return ::DefaultOutputFolder(); }
