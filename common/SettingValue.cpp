// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/SettingValue.h"

namespace {

int ReadAs(const ConfigStore& store, const ConfigKey& key, int fallback) {
  return store.ReadInteger(key.section, key.name, fallback);
}

// Any stored number other than 1, such as 2 or -1, reads as false; the fallback is handed to
// ReadInteger as 1 or 0.
bool ReadAs(const ConfigStore& store, const ConfigKey& key, bool fallback) {
  return store.ReadInteger(key.section, key.name, fallback ? 1 : 0) == 1;
}

std::string ReadAs(const ConfigStore& store, const ConfigKey& key, const std::string& fallback) {
  return store.ReadString(key.section, key.name, fallback);
}

void WriteAs(const ConfigStore& store, const ConfigKey& key, int value) {
  store.WriteInteger(key.section, key.name, value);
}

void WriteAs(const ConfigStore& store, const ConfigKey& key, bool value) {
  store.WriteInteger(key.section, key.name, value ? 1 : 0);
}

void WriteAs(const ConfigStore& store, const ConfigKey& key, const std::string& value) {
  store.WriteString(key.section, key.name, value);
}

}  // namespace

template <typename T>
T SettingValue<T>::Read(const ConfigStore& store) const {
  // The ReadAs overload is chosen by T through the type of fallback_(), and the fallback is
  // computed on every Read, even when the entry exists.
  return ReadAs(store, key_, fallback_());
}

template <typename T>
void SettingValue<T>::Write(const ConfigStore& store, const T& value) const {
  WriteAs(store, key_, value);
}

// The template bodies live only in this file, so each type used with SettingValue must be
// instantiated here; these three match the header's extern declarations.
template class SettingValue<int>;
template class SettingValue<bool>;
template class SettingValue<std::string>;
