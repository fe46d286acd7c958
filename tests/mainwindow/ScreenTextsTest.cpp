// SPDX-License-Identifier: GPL-3.0-or-later
// What a user reads on the windows, with the real language files, fonts and skins:
// every caption and list value fits its control, and the texts we own follow the
// language.
#include <filesystem>
#include <memory>
#include <string>

#include <QDialog>
#include <QFileDialog>

#include "common/QtTranslation.h"
#include "common/Unit_common.h"
#include "tests/mainwindow/MainWindowFixture.h"
#include "tests/mainwindow/TextFit.h"

namespace {

// The index goes into config.ini and into QtTranslation. The title and the first group name are
// what the open dialog must show in that language.
struct Language {
  int index;
  const char* file;
  const char* openTitle;     // UTF-8
  const char* supportFiles;  // the first filter group's name, UTF-8
};

const Language kLanguages[] = {
    {1, "gb.ini", "打开视频文件", "支持的文件"},
    {2, "en.ini", "Open video files", "Support files"},
    {3, "jp.ini", "動画ファイルを開く", "対応ファイル"},
};

// This matches the 18 entries of the skin menu.
constexpr int kSkinCount = 18;

class ScreenTextsTest : public MainWindowTest, public ::testing::WithParamInterface<Language> {
 protected:
  void StartIn(const Language& language, int skin) {
    const std::filesystem::path skins = folder / "skins";
    // The program's skins are copied only once per test, because StartIn runs once for each skin.
    if (!std::filesystem::exists(skins))
      std::filesystem::copy(std::string(VELBRIN_PROGRAM_DIR) + "skins", skins);
    // Qt's own texts as the program installs them, before any window.
    qtTexts_.reset();
    qtTexts_ = std::make_unique<QtTranslation>(language.index);
    const std::string config = "[common]\nlanguage=" + std::to_string(language.index) +
                               "\n[skin]\nskin=" + std::to_string(skin) + "\n";
    // The real language file is taken from the source tree, not the fixture's short default.
    Start(config.c_str(), language.file,
          ReadFileBytes(std::string(VELBRIN_SOURCE_DIR) + "language/" + language.file));
  }

  // Runs the open-file dialog as the Add command shows it and hands it to `look`.
  void WithOpenDialog(const std::function<void(QFileDialog&)>& look) {
    bool shown = false;
    // Showing the dialog and processing events lays it out before `look` measures it. Rejecting
    // always means nothing is queued.
    prompts.modal = [&](QDialog* dialog) {
      auto* files = qobject_cast<QFileDialog*>(dialog);
      EXPECT_NE(files, nullptr);
      if (!files) return int(QDialog::Rejected);
      files->show();
      QApplication::processEvents();
      look(*files);
      shown = true;
      files->hide();
      return int(QDialog::Rejected);
    };
    window->ActionFileAddExecute();
    // The hook captures locals of this call, so it is cleared before they go out of scope.
    prompts.modal = nullptr;
    EXPECT_TRUE(shown);
  }

 private:
  std::unique_ptr<QtTranslation> qtTexts_;
};

// This gives one line per clipped text, with the control, its text, and the width needed versus
// the width it has.
std::string Describe(const std::vector<ClippedText>& clipped) {
  std::string text;
  for (const ClippedText& item : clipped)
    text += "\n  " + item.control.toStdString() + " \"" + item.text.toStdString() + "\" needs " +
            std::to_string(item.needed) + ", has " + std::to_string(item.room);
  return text;
}

TEST_P(ScreenTextsTest, everyTextFitsItsControlInEveryWindow) {
  // Every skin is a fresh start in the same language, so fonts and sizes from each skin are
  // checked.
  for (int skin = 1; skin <= kSkinCount; ++skin) {
    SCOPED_TRACE("skin " + std::to_string(skin));
    StartIn(GetParam(), skin);
    QApplication::processEvents();
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    const auto clipped = ClippedTexts(window.get());
    EXPECT_TRUE(clipped.empty()) << "main window:" << Describe(clipped);
    // Each child dialog is shown on its own, measured, and hidden again before the next.
    for (QDialog* dialog : window->findChildren<QDialog*>()) {
      dialog->show();
      QApplication::processEvents();
      const auto inDialog = ClippedTexts(dialog);
      EXPECT_TRUE(inDialog.empty())
          << dialog->objectName().toStdString() << ":" << Describe(inDialog);
      dialog->hide();
    }
    WithOpenDialog([](QFileDialog& files) {
      const auto inFiles = ClippedTexts(&files);
      EXPECT_TRUE(inFiles.empty()) << "open-file dialog:" << Describe(inFiles);
    });
  }
}

TEST_P(ScreenTextsTest, openDialogTitleAndFiltersFollowTheLanguage) {
  // Skin 10 is fixed here; only the language varies.
  StartIn(GetParam(), 10);
  WithOpenDialog([](QFileDialog& files) {
    EXPECT_EQ(files.windowTitle().toStdString(), GetParam().openTitle);
    ASSERT_EQ(files.nameFilters().size(), 9);
    // The first group starts with the language's group name, followed by the video patterns. The
    // last group takes every file.
    EXPECT_TRUE(files.nameFilters()[0].toStdString().starts_with(
        std::string(GetParam().supportFiles) + " (*.avi *.mpg"))
        << files.nameFilters()[0].toStdString();
    EXPECT_TRUE(files.nameFilters()[8].endsWith(QStringLiteral(" (*)")));
  });
}

INSTANTIATE_TEST_SUITE_P(Languages, ScreenTextsTest, ::testing::ValuesIn(kLanguages),
                         [](const auto& info) {
                           return std::string(info.param.file).substr(0, 2);
                         });

TEST_F(MainWindowTest, openDialogKeepsEnglishTextsWithAnOlderLanguageFile) {
  // The fixture's default language text has no texts for the open dialog, so the dialog is
  // expected to show the English title and group name.
  Start(nullptr);  // no OpenDialog keys
  bool shown = false;
  prompts.modal = [&](QDialog* dialog) {
    auto* files = qobject_cast<QFileDialog*>(dialog);
    shown = files != nullptr;
    if (files) {
      EXPECT_EQ(files->windowTitle(), "Open video files");
      EXPECT_TRUE(files->nameFilters().value(0).startsWith("Support files (*.avi"));
    }
    return int(QDialog::Rejected);
  };
  window->ActionFileAddExecute();
  EXPECT_TRUE(shown);
}

}  // namespace
