// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/Unit_common.h"

#include "common/Settings.h"
#include "common/SkinTable.h"
#include "ui/SkinEngine.h"

void TfrmCommon::ApplySkin(int index) {
  // The index names a file under the program folder's skins/ directory; before SetSkinEngine,
  // LoadSkinFile does nothing.
  LoadSkinFile(programFolder_ + "skins/" + SkinTable(index));
}

void TfrmCommon::LoadSkinFile(const std::string& path) {
  if (skinEngine_ != nullptr) skinEngine_->SetSkinFile(path);
}

int TfrmCommon::ReadSkinIndex() const { return Settings::Skin.Read(config_); }

void TfrmCommon::SaveSkinIndex(int index) const { Settings::Skin.Write(config_, index); }
