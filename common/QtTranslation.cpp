// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/QtTranslation.h"

#include <cstring>

#include <QCoreApplication>
#include <QLibraryInfo>

#include "common/ConfigKeys.h"

namespace {

// Qt's catalogue for a language index, as the translations package names it.
QString CatalogueFor(int languageIndex) {
  switch (languageIndex) {
    case kLanguageChinese:
      return QStringLiteral("qtbase_zh_CN");
    case kLanguageJapanese:
      return QStringLiteral("qtbase_ja");
    default:
      return QString();
  }
}

}  // namespace

QString QtTranslation::MovedContexts::translate(const char* context, const char* sourceText,
                                                const char* disambiguation, int n) const {
  if (!context || std::strcmp(context, "QAbstractFileIconProvider") != 0) return QString();
  QString text = catalogue_.translate(context, sourceText, disambiguation, n);
  if (text.isEmpty()) text = catalogue_.translate("QFileDialog", sourceText, nullptr, n);
  return text;
}

QtTranslation::QtTranslation(int languageIndex) {
  const QString catalogue = CatalogueFor(languageIndex);
  if (catalogue.isEmpty()) return;
  loaded_ = translator_.load(catalogue, QLibraryInfo::path(QLibraryInfo::TranslationsPath)) &&
            QCoreApplication::installTranslator(&translator_);
  // Installed last, so asked first: it only answers for the moved context.
  if (loaded_) QCoreApplication::installTranslator(&movedContexts_);
}
