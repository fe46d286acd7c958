// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "common/ConfigKeys.h"
#include "common/ConfigStore.h"

// One setting of config.ini as a typed value: its entry and its default side
// by side. Every Read and Write goes to the file at once, as ConfigStore does;
// a flag is stored as 1 or 0 and only 1 reads as set. The default is computed
// when read (the user's videos folder may change).
template <typename T>
class SettingValue {
 public:
  using Fallback = T (*)();
  constexpr SettingValue(ConfigKey key, Fallback fallback) : key_(key), fallback_(fallback) {}

  T Read(const ConfigStore& store) const;
  void Write(const ConfigStore& store, const T& value) const;
  const ConfigKey& Key() const { return key_; }

 private:
  ConfigKey key_;
  Fallback fallback_;
};

extern template class SettingValue<int>;
extern template class SettingValue<bool>;
extern template class SettingValue<std::string>;
