// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/MainTexts.h"

#include <iterator>
#include <string>
#include <utility>

#include "common/LanguageKeys.h"
#include "common/LanguageTable.h"
#include "queue/QueueRules.h"

// The result is built in three passes: the message keys listed by LanguageKeys, then the finish
// question's texts with their defaults, then the open-file dialog's title and filter names.
MainTexts ReadMainTexts(const LanguageTable& table) {
  MainTexts texts;
  // Maps each kept frmMain key to its MainTexts member; a key is stored only if IsKeptMessageKey
  // accepts it and it is also listed here.
  const std::pair<const char*, QString MainTexts::*> kept[] = {
      {"StringStartCaption", &MainTexts::StringStartCaption},
      {"StringStopCaption", &MainTexts::StringStopCaption},
      {"msgStatusReady", &MainTexts::msgStatusReady},
      {"msgStatusRun", &MainTexts::msgStatusRun},
      {"msgClearAll", &MainTexts::msgClearAll},
      {"msgFolderView", &MainTexts::msgFolderView},
      {"msgFinishInfo", &MainTexts::msgFinishInfo},
  };
  for (const LanguageKey& entry : LanguageKeys()) {
    // The lookup is deferred so that only the entries matched below read the table.
    const auto text = [&] {
      return table.Text(std::string(entry.section), std::string(entry.key));
    };
    // Every key listed under App is written to Title, so with several App keys the last one listed
    // wins.
    if (entry.section == "App") {
      texts.Title = text();
    } else if (entry.section == "frmMain" && IsKeptMessageKey(entry.key)) {
      for (const auto& [key, field] : kept)
        if (entry.key == key) texts.*field = text();
    } else if (entry.section == "frmMain" && entry.key == "ListViewItem0") {
      texts.listHeader = text();
    }
  }

  // A default-constructed FinishTexts supplies the fallback for each finish text that the table
  // returns empty.
  const FinishTexts defaults;
  // These two copy the frmMain messages read above, which have no fallback, so an empty message
  // stays empty here.
  texts.Finish.folderView = texts.msgFolderView.toStdString();
  texts.Finish.finishInfo = texts.msgFinishInfo.toStdString();
  const std::pair<const char*, std::string FinishTexts::*> finish[] = {
      {"msgConvertedCount", &FinishTexts::convertedCount},
      {"msgFailedFiles", &FinishTexts::failedFiles},
      {"msgFailedMore", &FinishTexts::failedMore},
      {"msgReasonExitCode", &FinishTexts::reasonExitCode},
      {"msgReasonSignal", &FinishTexts::reasonSignal},
      {"msgReasonNotAFile", &FinishTexts::reasonNotAFile},
      {"msgEmptyEntry", &FinishTexts::emptyEntry},
      {"msgReasonFailed", &FinishTexts::reasonFailed},
      {"msgReasonBadCommandLine", &FinishTexts::reasonBadCommandLine},
      {"msgReasonSourceMissing", &FinishTexts::reasonSourceMissing},
      {"msgReasonSourceUnreadable", &FinishTexts::reasonSourceUnreadable},
      {"msgReasonOutputUnwritable", &FinishTexts::reasonOutputUnwritable},
      {"msgReasonOutputRefused", &FinishTexts::reasonOutputRefused},
      {"msgReasonPlaceholder", &FinishTexts::reasonPlaceholder},
      {"msgStoppedEarly", &FinishTexts::stoppedEarly},
      {"msgStoppedEarlyAt", &FinishTexts::stoppedEarlyAt},
      {"msgEncoderNotStarted", &FinishTexts::encoderNotStarted},
      {"msgOutputFile", &FinishTexts::outputFile},
  };
  // For example, a file without msgReasonSignal gives an empty text, so reasonSignal keeps
  // defaults.reasonSignal; a key that is present but translated as empty also falls back.
  for (const auto& [key, field] : finish) {
    const QString text = table.Text("frmMain", key);
    texts.Finish.*field = text.isEmpty() ? defaults.*field : text.toStdString();
  }

  // Files older than these keys keep the dialog's English texts.
  texts.openDialogTitle = table.Text("frmMain", "OpenDialogTitle");
  if (texts.openDialogTitle.isEmpty()) texts.openDialogTitle = QStringLiteral("Open video files");
  // Groups are numbered from 1, and empty names are still pushed, so index i always holds group
  // i+1's name.
  for (int group = 1; group <= kOpenDialogFilterGroups; ++group)
    texts.openDialogFilters.push_back(
        table.Text("frmMain", "OpenDialogFilter" + std::to_string(group)).toStdString());
  return texts;
}
