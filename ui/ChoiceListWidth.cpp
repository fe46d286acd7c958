// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/ChoiceListWidth.h"

#include <algorithm>

#include <QComboBox>
#include <QEvent>
#include <QStyle>
#include <QStyleOptionComboBox>

namespace {

// The style draws the value one pixel in from each side of its field.
constexpr int kValueInset = 2;
// Only the difference between this width and its value field's width is used, as what the list
// spends around its value.
constexpr int kProbeWidth = 1000;

// Example: widest item 120 px, and a value field 974 px wide at the 1000 px probe: 120 + 2 + 26 =
// 148 px minimum width.
int WidestItemNeeds(QComboBox* list) {
  int widest = 0;
  for (int i = 0; i < list->count(); ++i)
    widest = std::max(widest, list->fontMetrics().horizontalAdvance(list->itemText(i)));
  // What the frame, the paddings and the arrow take: the same at any width.
  return widest + kValueInset + (kProbeWidth - ValueFieldWidth(list, kProbeWidth));
}

class WidthKeeper : public QObject {
 public:
  // Parented to the list, so the keeper is deleted with it and the caller owns nothing.
  explicit WidthKeeper(QComboBox* list) : QObject(list), list_(list) {}

  void Measure() { list_->setMinimumWidth(WidestItemNeeds(list_)); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      // Polish, style and font changes alter text widths or the chrome, so each one measures
      // again; adding items triggers no new measurement.
      case QEvent::Polish:
      case QEvent::StyleChange:
      case QEvent::FontChange:
        Measure();
        break;
      default:
        break;
    }
    // The filter only observes, so every event still reaches the list.
    return QObject::eventFilter(watched, event);
  }

 private:
  QComboBox* list_;
};

}  // namespace

int ValueFieldWidth(const QComboBox* list, int width) {
  QStyleOptionComboBox option;
  option.initFrom(list);
  option.rect.setWidth(width);
  option.editable = list->isEditable();
  option.frame = list->hasFrame();
  // Asking for all subcontrols makes the style leave room for the arrow when it places the edit
  // field.
  option.subControls = QStyle::SC_All;
  return list->style()
      ->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, list)
      .width();
}

void KeepWidestItemVisible(QComboBox* list) {
  auto* keeper = new WidthKeeper(list);
  list->installEventFilter(keeper);
  // Measured at once too, because the list may already be polished and hold its items.
  keeper->Measure();
}
