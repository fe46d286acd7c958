// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/Unit_common.h"

#include <array>
#include <climits>
#include <cstdlib>

#include <unistd.h>

#include "common/ConfigKeys.h"
#include "common/Settings.h"
#include "common/ConfigLocation.h"
#include "platform/SystemError.h"
#include "services/ShellService.h"
#include "services/SleepInhibitor.h"

// Stays null until the program entry assigns it, so nothing may use it before then.
TfrmCommon* frmCommon = nullptr;

namespace {

// The Tools menu's product pages; in language 1 every entry opens its home page.
using ProductPages = std::array<const char*, 7>;
constexpr const char* kChineseHomePage = "https://velbrin.example.org/zh-cn/";
// Every Chinese product entry points at the one home page, so OpenProductPage opens the same
// address for each n from 1 to 7.
constexpr ProductPages kChineseProductPages{{kChineseHomePage, kChineseHomePage, kChineseHomePage,
                                             kChineseHomePage, kChineseHomePage, kChineseHomePage,
                                             kChineseHomePage}};
// In the order of the N_Product entries: each opens the page of the product its caption names.
constexpr ProductPages kEnglishProductPages{{
    "https://velbrin.example.org/en/products/dvd-ripper",
    "https://velbrin.example.org/en/products/mp4-converter",
    "https://velbrin.example.org/en/products/avi-converter",
    "https://velbrin.example.org/en/products/audio-converter",
    "https://velbrin.example.org/en/products/video-joiner",
    "https://velbrin.example.org/en/products/video-splitter",
    "https://velbrin.example.org/en/products/screen-recorder",
}};

// The per-language files and addresses. Row 0 is language 1 (Simplified
// Chinese), row 1 English (2 and every unknown value), row 2 language 3 (Japanese).
struct LanguageRow {
  // Relative to the program folder; StartupRoutine prefixes programFolder_, which ends in '/' by
  // then.
  const char* languageFile;
  const char* helpFile;
  const char* homePage;
  // A mailto: target, for which OpenDocument's failure message names a mail program to install.
  const char* support;
  const char* feedback;
  ProductPages productPages;
};

// The row order must match RowFor: 0 Chinese, 1 English, 2 Japanese; the Japanese row reuses the
// English product pages.
constexpr std::array<LanguageRow, 3> kLanguages{{
    {"language/gb.ini", "Velbrin_gb.chm", kChineseHomePage, "mailto:support.cn@velbrin.example.org",
     "https://velbrin.example.org/zh-cn/feedback", kChineseProductPages},
    {"language/en.ini", "Velbrin.chm", "https://velbrin.example.org/en/",
     "mailto:support@velbrin.example.org", "https://velbrin.example.org/en/feedback",
     kEnglishProductPages},
    {"language/jp.ini", "Velbrin_jp.chm", "https://velbrin.example.org/ja/",
     "mailto:support.jp@velbrin.example.org", "https://velbrin.example.org/ja/feedback",
     kEnglishProductPages},
}};

// Unknown indexes, such as 0 or 7, fall to the English row, so every index yields a row.
const LanguageRow& RowFor(int languageIndex) {
  switch (languageIndex) {
    case kLanguageChinese:
      return kLanguages[0];
    case kLanguageJapanese:
      return kLanguages[2];
    default:
      return kLanguages[1];
  }
}

std::string ExecutableFolder() {
  std::string path(PATH_MAX, '\0');
  // readlink adds no terminating zero, and n is the count of bytes it wrote, so the string is cut
  // to n.
  ssize_t n = ::readlink("/proc/self/exe", path.data(), path.size());
  if (n < 0) RaiseLastOSError();
  path.resize(static_cast<size_t>(n));
  // Keeps the trailing '/': an executable at /opt/app/bin/run gives /opt/app/bin/.
  return path.substr(0, path.rfind('/') + 1);
}

}  // namespace

TfrmCommon::TfrmCommon(const std::string& programFolder, const CommonServices& services)
    : services_(services) {
  StartupRoutine(programFolder);
}

TfrmCommon::~TfrmCommon() {
  // A lock still held goes with the program.
  if (services_.sleepInhibitor) services_.sleepInhibitor->Release();
}

void TfrmCommon::StartupRoutine(const std::string& programFolder) {
  programFolder_ = programFolder.empty() ? ExecutableFolder() : programFolder;
  // With the '/' in place, every file name below is joined by plain concatenation.
  if (programFolder_.back() != '/') programFolder_ += '/';
  // Either variable may be null when it is unset; both are passed on as they are.
  const ConfigLocation location =
      LocateConfigFile(programFolder_, std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
  configFileName_ = location.fileName;
  // The store must be set before the language is read from it, and the language before the row is
  // chosen.
  config_ = ConfigStore(location.fileName, location.seedFileName);
  // This index fixes every file name and address below until StartupRoutine runs again.
  languageIndex_ = Settings::Language.Read(config_);
  const LanguageRow& row = RowFor(languageIndex_);
  languageFileName_ = programFolder_ + row.languageFile;
  helpFileName_ = programFolder_ + row.helpFile;
  homePageAddress_ = row.homePage;
  supportAddress_ = row.support;
  feedbackAddress_ = row.feedback;
}

void TfrmCommon::OpenProductPage(int n) {
  const ProductPages& pages = RowFor(languageIndex_).productPages;
  // n counts from 1, as the menu entries do: n = 3 opens pages[2], while 0, 8 or a negative n
  // opens nothing.
  if (n < 1 || n > static_cast<int>(pages.size())) return;  // no such menu entry
  OpenDocument(pages[static_cast<size_t>(n - 1)]);
}
