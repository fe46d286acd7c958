// SPDX-License-Identifier: GPL-3.0-or-later
#include <string>

#include <gtest/gtest.h>

#include "tests/support/TempDir.h"

namespace {

// Each help file must start with the ITSF mark, have its header stamp at 0x10 zeroed and contain
// all four topics.
TEST(HelpFiles, eachLanguageHasACompiledChmWithoutTimeStamp) {
  for (const char* name : {"Velbrin.chm", "Velbrin_gb.chm", "Velbrin_jp.chm"}) {
    const std::string bytes = ReadFileBytes(std::string(VELBRIN_PROGRAM_DIR) + name);
    // Over 0x60 bytes so the header reads below stay inside the file.
    ASSERT_GT(bytes.size(), 0x60u) << name;
    EXPECT_EQ(bytes.substr(0, 4), "ITSF") << name;
    // The header's stamp is cleared so that builds are reproducible.
    EXPECT_EQ(bytes.substr(0x10, 4), std::string(4, '\0')) << name;
    // Every topic of the guide was compiled in.
    for (const char* topic : {"/index.html", "/queue.html", "/convert.html", "/options.html"})
      EXPECT_NE(bytes.find(topic), std::string::npos) << name << " " << topic;
  }
}

// The settings page in each help language must name both config.ini paths and the program folder.
TEST(HelpFiles, theSettingsPageNamesBothPlacesOfConfigIni) {
  for (const char* language : {"en", "gb", "jp"}) {
    SCOPED_TRACE(language);
    const std::string page =
        ReadFileBytes(std::string(VELBRIN_SOURCE_DIR) + "help/" + language + "/options.html");
    EXPECT_NE(page.find("~/.config/velbrin/config.ini"), std::string::npos);
    EXPECT_NE(page.find("$XDG_CONFIG_HOME/velbrin/config.ini"), std::string::npos);
    EXPECT_NE(page.find("/usr/lib/velbrin/"), std::string::npos);
  }
}

}  // namespace
