// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QTranslator>

// Qt's own texts (message-box buttons, the file dialogs, the folder model's
// "Computer", the file type "Folder") in the chosen language, installed on the
// application for as long as this object lives. Only Simplified Chinese (1) and
// Japanese (3) need one; English is Qt's own language. Create it before any window.
class QtTranslation {
 public:
  explicit QtTranslation(int languageIndex);
  QtTranslation(const QtTranslation&) = delete;
  QtTranslation& operator=(const QtTranslation&) = delete;

  // False when the language needs none or Qt's translations are not installed.
  bool Loaded() const { return loaded_; }

 private:
  // Qt 6 moved the file types ("Folder", "Drive") to a context of their own
  // that older catalogues lack; they still hold them under the file dialog's.
  class MovedContexts : public QTranslator {
   public:
    explicit MovedContexts(const QTranslator& catalogue) : catalogue_(catalogue) {}
    QString translate(const char* context, const char* sourceText, const char* disambiguation,
                      int n) const override;
    bool isEmpty() const override { return false; }

   private:
    const QTranslator& catalogue_;
  };

  QTranslator translator_;  // its destructor takes it off the application
  MovedContexts movedContexts_{translator_};
  bool loaded_ = false;
};
