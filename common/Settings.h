// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "common/ConfigKeys.h"
#include "common/SettingValue.h"
#include "common/SkinTable.h"
#include "services/DefaultFolders.h"

// Every setting the program keeps in config.ini, read and written only as these.
namespace Settings {
inline constexpr SettingValue<int> Language{kLanguageKey, [] { return kLanguageEnglish; }};
inline constexpr SettingValue<int> Skin{kSkinKey, [] { return kDefaultSkinIndex; }};
// The stored output folder; by default the user's videos folder with a trailing '/'.
inline constexpr SettingValue<std::string> OutputFolder{kOutputFolderKey, DefaultOutputFolder};
inline constexpr SettingValue<bool> AutoPowerOff{kAutoPowerOffKey, [] { return false; }};
inline constexpr SettingValue<int> AutoPowerOffWaitTime{kAutoPowerOffWaitTimeKey,
                                                        [] { return 30; }};
}  // namespace Settings
