// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/DefaultFolders.h"

#include <QStandardPaths>

#include "platform/PathNames.h"
#include "services/PathText.h"

// The videos location turned from text into path bytes, with a trailing separator added.
std::string DefaultOutputFolder() {
  return WithTrailingSeparator(
      TextToPath(QStandardPaths::writableLocation(QStandardPaths::MoviesLocation)));
}
