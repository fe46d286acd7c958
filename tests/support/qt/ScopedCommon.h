// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "common/Unit_common.h"

// The shared services object on a program folder, with the services a test
// hands it, in place as the global frmCommon for as long as it lives; the
// one before it comes back at its end.
class ScopedCommon : public TfrmCommon {
 public:
  explicit ScopedCommon(const std::string& programFolder, const CommonServices& services = {});
  ~ScopedCommon();
  ScopedCommon(const ScopedCommon&) = delete;
  ScopedCommon& operator=(const ScopedCommon&) = delete;

 private:
  TfrmCommon* previous_;
};
