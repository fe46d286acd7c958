// SPDX-License-Identifier: GPL-3.0-or-later
// What the desktop shows in each language: the product pages behind the Tools
// menu, the message of an "open" that found no program, and Qt's own texts.
#include <filesystem>
#include <string>
#include <vector>

#include <QAbstractFileIconProvider>
#include <sys/stat.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include "common/QtTranslation.h"
#include "common/Unit_common.h"
#include "queue/FolderTree.h"
#include "tests/support/EnvOverride.h"
#include "tests/support/TempDir.h"
#include "tests/support/qt/RecordingServices.h"
#include "services/PathText.h"
#include "services/ShellService.h"

namespace {

// Shared services on a program folder with the real language files.
struct Program {
  // Opens are recorded unless the desktop's own shell is asked for.
  explicit Program(int language, bool recordOpens = true) {
    // The real language folder is linked, not copied, so the texts under test are the ones that
    // ship and no copy can fall behind them.
    std::filesystem::create_directory_symlink(VELBRIN_SOURCE_DIR "language", dir / "language");
    // The language number is written before TfrmCommon is built on this folder, so the chosen
    // language is in place from the start.
    WriteFileBytes(dir / "config.ini", "[common]\nlanguage=" + std::to_string(language) + "\n");
    // A null shell leaves TfrmCommon to open through the desktop; otherwise every open lands in
    // shell.opened for the test to read back.
    common = std::make_unique<TfrmCommon>(dir.folder(),
                                          CommonServices{.shell = recordOpens ? &shell : nullptr});
  }
  // Members are destroyed in reverse order, so common, which holds a pointer to shell, goes before
  // shell, and dir, which it reads from, goes last.
  TempDir dir;
  RecordingShell shell;
  std::unique_ptr<TfrmCommon> common;
};

// For each of the three languages, each of the seven Tools entries must show its caption in that
// language and open the matching page.
TEST(DesktopTexts, everyProductEntryOpensThePageItsCaptionNames) {
  struct Product {
    const char* page;  // language 1 opens its home page for every product
    const char *english, *japanese, *chinese;
  };
  const Product products[] = {
      {"dvd-ripper", "DVD Ripper", "DVD リッパー", "DVD 转换器"},
      {"mp4-converter", "MP4 Converter", "MP4 コンバーター", "MP4 转换器"},
      {"avi-converter", "AVI Converter", "AVI コンバーター", "AVI 转换器"},
      {"audio-converter", "Audio Converter", "オーディオコンバーター", "音频转换器"},
      {"video-joiner", "Video Joiner", "動画結合", "视频合并器"},
      {"video-splitter", "Video Splitter", "動画分割", "视频分割器"},
      {"screen-recorder", "Screen Recorder", "画面録画", "屏幕录像机"},
  };
  // Language 1 shows the Chinese caption, 3 the Japanese one, and 2 the English one, as chosen
  // just below.
  for (int language : {1, 2, 3}) {
    Program program(language);
    // Entry n uses key N_Productn and products[n - 1]; for example, n = 5 is N_Product5 and the
    // joiner.
    for (int n = 1; n <= 7; ++n) {
      const Product& product = products[n - 1];
      const char* caption = language == 1   ? product.chinese
                            : language == 3 ? product.japanese
                                            : product.english;
      const std::string key = "N_Product" + std::to_string(n);
      EXPECT_EQ(program.common->Text("frmMain", key.c_str()),
                "Velbrin " + QString::fromUtf8(caption));
      program.common->OpenProductPage(n);
      // Each open is appended, so back() is the one just made; language 1 always expects the home
      // page, the others the English page named by product.page.
      EXPECT_EQ(TextToPath(program.shell.opened.back()),
                language == 1
                    ? program.common->HomePageAddress()
                    : std::string("https://velbrin.example.org/en/products/") + product.page);
    }
  }
}

// With the recording shell told to fail, each kind of target must bring up a message in every
// language naming the target, a package to install and xdg-utils.
TEST(DesktopTexts, anOpenThatFindsNoProgramSaysWhatToInstall) {
  for (int language : {1, 2, 3}) {
    Program program(language);
    program.shell.opens = false;
    const std::pair<std::string, const char*> targets[] = {
        {program.common->HelpFileName(), "xchm"},
        {program.common->HomePageAddress(), "firefox-esr"},
        {program.common->SupportAddress(), "thunderbird"},
        {program.dir.folder(), "pcmanfm"},  // the output folder
    };
    for (const auto& [target, package] : targets) {
      QString caption, text;
      // OpenDocument blocks in the box's modal loop, so a zero-delay timer runs inside that loop;
      // a failing ASSERT only leaves the lambda, and the checks below then fail on the empty
      // strings.
      QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        caption = box->windowTitle();
        text = box->text();
        // Accepting ends the modal loop, and OpenDocument then returns.
        box->accept();
      });
      program.common->OpenDocument(target);
      EXPECT_EQ(caption, program.common->Text("App", "Title"));
      for (const QString& part : {PathToText(target), QString(package), QString("xdg-utils")})
        EXPECT_TRUE(text.contains(part)) << text.toStdString() << " lacks " << part.toStdString();
    }
    // The message behind the inhibit reason must exist in each language, not only in English.
    EXPECT_FALSE(program.common->Text("frmCommon", "msgInhibitReason").isEmpty());
  }
}

// Qt's stock texts must be translated for languages 1 and 3 and left in English for 2, where no
// translation is loaded.
TEST(DesktopTexts, qtsOwnTextsFollowTheLanguage) {
  for (int language : {1, 2, 3}) {
    SCOPED_TRACE("language " + std::to_string(language));
    const QtTranslation translation(language);
    const bool english = language == 2;
    EXPECT_EQ(translation.Loaded(), !english);
    QMessageBox box;
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    QFileDialog files;
    // The non-native dialog is made of Qt widgets, so its QDialogButtonBox can be found and its
    // Cancel text read.
    files.setOption(QFileDialog::DontUseNativeDialog);
    // A text equal to its English form counts as translated only when the language is not 2, so
    // each check holds both ways.
    EXPECT_EQ(box.button(QMessageBox::Yes)->text() == "&Yes", english);
    EXPECT_EQ(box.button(QMessageBox::No)->text() == "&No", english);
    EXPECT_EQ(
        files.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->text() == "Cancel",
        english);
    EXPECT_EQ(ComputerNodeName() == "Computer", english);
    // The file list's type column.
    EXPECT_EQ(QAbstractFileIconProvider().type(QFileInfo(QDir::tempPath())) == "Folder", english);
  }
}

// A folder for PATH holding an xdg-open that records its argument and exits
// with the given status (none: no xdg-open at all).
struct FakeDesktop {
  // With no status the folder stays empty, and a PATH made of it alone finds no xdg-open.
  explicit FakeDesktop(std::optional<int> status) {
    if (!status) return;
    // The script writes its first argument without a newline to "opened" and exits with the given
    // status, so the test sees both what was asked and the answer.
    const std::filesystem::path script = dir / "xdg-open";
    WriteFileBytes(script, "#!/bin/sh\nprintf '%s' \"$1\" > '" + (dir / "opened").string() +
                               "'\nexit " + std::to_string(*status) + "\n");
    ::chmod(script.c_str(), 0755);
  }
  std::string Opened() const { return ReadFileBytes(dir / "opened"); }
  TempDir dir;
};

// Exit 0 is a success; exit 3, exit 4 and a missing xdg-open must each call the failure callback
// exactly once.
TEST(DesktopTexts, theDesktopsAnswerDecidesWhetherAnOpenFailed) {
  const struct {
    std::optional<int> status;
    bool fails;
  } cases[] = {{0, false}, {3, true}, {4, true}, {std::nullopt, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status ? "exit " + std::to_string(*c.status) : "no xdg-open");
    FakeDesktop desktop(c.status);
    // PATH holds only the fake folder, so no other xdg-open can answer.
    const EnvOverride path("PATH", desktop.dir.path().string());
    DesktopShellService shell;
    int failures = 0;
    // The name holds a non-ASCII byte and a '#', which the URL sent to xdg-open must carry
    // encoded.
    const std::string target = desktop.dir.folder() + "caf\xe9 menu#1";
    shell.Open(PathToText(target), [&] { ++failures; });
    // The window is not held up: the answer comes while events are handled.
    for (QDeadlineTimer limit(10000); shell.Running() > 0 && !limit.hasExpired();)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    // A last pass delivers events posted while the process ended, after Running() already reads
    // zero.
    QCoreApplication::processEvents();
    EXPECT_EQ(failures, c.fails ? 1 : 0);
    if (c.status) {
      // The script received the encoded URL of the target, not the raw path.
      EXPECT_EQ(desktop.Opened(), ShellUrl(PathToText(target)).toEncoded().toStdString());
    }
  }
}

TEST(DesktopTexts, anOpenWithoutAHandlerShowsTheMessage) {
  Program program(2, /*recordOpens=*/false);  // the desktop's own shell
  FakeDesktop desktop(3);                     // installed, but "no method available"
  const EnvOverride path("PATH", desktop.dir.path().string());
  QString text;
  QTimer poll;
  // The box appears only after xdg-open exits, later and outside any known call, so a repeating
  // timer looks for it every 20 ms.
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      text = box->text();
      box->accept();
    }
  });
  poll.start(20);
  program.common->OpenDocument(program.dir.folder());
  // The loop ends once the text is caught or after ten seconds; the checks then fail on an empty
  // text.
  for (QDeadlineTimer limit(10000); text.isEmpty() && !limit.hasExpired();)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  EXPECT_TRUE(text.contains("pcmanfm")) << text.toStdString();
  EXPECT_TRUE(text.contains(PathToText(program.dir.folder()))) << text.toStdString();
}

}  // namespace
