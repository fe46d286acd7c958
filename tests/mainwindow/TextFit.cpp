// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/mainwindow/TextFit.h"

#include <algorithm>

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QListView>
#include <QMenuBar>
#include <QPushButton>
#include <QStyle>
#include <QStyleOption>
#include <QTableView>

#include "ui/ChoiceListWidth.h"

namespace {

// Air a label keeps between its last glyph and the control it names.
constexpr int kLabelAir = 3;

// The text as drawn: a single '&' marks the mnemonic and is not shown.
QString Shown(const QString& text) {
  QString shown;
  for (qsizetype i = 0; i < text.size(); ++i) {
    // A '&' with a character after it is dropped and that character kept, so "Sa&ve" gives "Save"
    // and "&&" gives one '&'; a '&' that ends the text is kept.
    if (text[i] == u'&' && i + 1 < text.size()) ++i;
    shown += text[i];
  }
  return shown;
}

// Falls back to the class name so an unnamed control still has a name in the report; several
// unnamed controls of one class then share it.
QString NameOf(const QWidget* control) {
  return control->objectName().isEmpty() ? QString::fromLatin1(control->metaObject()->className())
                                         : control->objectName();
}

void Judge(std::vector<ClippedText>& out, const QWidget* control, const QString& text, int needed,
           int room) {
  // Only a strict overflow is recorded: an 80-pixel text in 80 pixels of room passes, and at 81
  // pixels it is reported with both numbers.
  if (needed > room) out.push_back({NameOf(control), text, needed, room});
}

void JudgeLabel(std::vector<ClippedText>& out, QLabel* label) {
  const QString text = label->text();
  // Rich text is skipped because the raw string holds markup, whose measured width is not what the
  // label draws; an empty text cannot overflow.
  if (text.isEmpty() || label->textFormat() == Qt::RichText) return;
  const QRect room = label->contentsRect();
  // A wrapped label grows downwards, so it is judged by height: the height it wants at its current
  // width against the height it has.
  if (label->wordWrap()) {
    Judge(out, label, text, label->heightForWidth(label->width()), label->height());
    return;
  }
  // QLabel treats '&' as a mnemonic only when it has a buddy, so only then is the text measured
  // without it.
  const int needed = label->fontMetrics().horizontalAdvance(label->buddy() ? Shown(text) : text);
  // The room is the contents rect, inside frame and margins. The buddy check then works in the
  // shared parent's coordinates, and only for a buddy on the same row and to the right. For
  // example, a label at x 10 with contents left 0 and a 60-pixel text ends, with the air, at 73,
  // so a buddy at x 72 is reported under the label's name with the suffixed text.
  Judge(out, label, text, needed, room.width());
  // The control the label names, beside it on the same row.
  if (QWidget* buddy = label->buddy(); buddy && buddy->parentWidget() == label->parentWidget() &&
                                       buddy->geometry().top() < label->geometry().bottom() &&
                                       buddy->x() > label->x())
    Judge(out, label, text + QStringLiteral(" (air before its control)"),
          label->x() + room.left() + needed + kLabelAir, buddy->x());
}

void JudgeButton(std::vector<ClippedText>& out, QAbstractButton* button) {
  // The shown text is measured, but the raw text is reported and given to the style option.
  const QString text = Shown(button->text());
  if (text.isEmpty()) return;
  int needed = button->fontMetrics().horizontalAdvance(text);
  QStyle::SubElement contents = QStyle::SE_PushButtonContents;
  QStyleOptionButton option;
  option.initFrom(button);
  option.text = button->text();
  // An icon adds its width plus a fixed 4 pixels to the need.
  if (!button->icon().isNull()) needed += button->iconSize().width() + 4;
  // Check boxes are measured against the check box contents rect and push buttons against the push
  // button one; any other button kind returns here unjudged.
  if (qobject_cast<QCheckBox*>(button))
    contents = QStyle::SE_CheckBoxContents;
  else if (!qobject_cast<QPushButton*>(button))
    return;
  // The option is filled from the button, so the style computes the contents rect for its current
  // size and state.
  const QRect room = button->style()->subElementRect(contents, &option, button);
  Judge(out, button, button->text(), needed, room.width());
}

void JudgeComboBox(std::vector<ClippedText>& out, QComboBox* combo) {
  // Every item is measured, not only the current one, so a choice that would be cut once picked is
  // reported; the room is what ValueFieldWidth gives for the combo's current width.
  const int room = ValueFieldWidth(combo, combo->width());
  for (int i = 0; i < combo->count(); ++i) {
    // The style draws the value one pixel in from each side of the field.
    Judge(out, combo, combo->itemText(i),
          combo->fontMetrics().horizontalAdvance(combo->itemText(i)) + 2, room);
  }
}

void JudgeGroupBox(std::vector<ClippedText>& out, QGroupBox* box) {
  if (box->title().isEmpty()) return;
  QStyleOptionGroupBox option;
  option.initFrom(box);
  option.text = box->title();
  option.lineWidth = 1;
  option.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
  const QRect label =
      box->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, box);
  // The need is the title width plus the label's left offset inside the box, clamped at 0, against
  // the whole box width: a 100-pixel title placed at x 8 needs 108.
  Judge(out, box, box->title(),
        box->fontMetrics().horizontalAdvance(Shown(box->title())) + std::max(0, label.left()),
        box->width());
}

void JudgeHeader(std::vector<ClippedText>& out, QTableView* table) {
  QHeaderView* header = table->horizontalHeader();
  if (!header->isVisible() || !table->model()) return;
  const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
  for (int section = 0; section < header->count(); ++section) {
    const QString text = table->model()->headerData(section, Qt::Horizontal).toString();
    // A section wider than the viewport shows only the viewport's width, so the smaller of the two
    // is the room; the need adds the header margin on both sides.
    const int room = std::min(header->sectionSize(section), table->viewport()->width());
    Judge(out, header, text, header->fontMetrics().horizontalAdvance(text) + 2 * margin, room);
  }
}

// The file dialog's side bar names places ("Computer", the home folder).
void JudgeSideBar(std::vector<ClippedText>& out, QListView* list) {
  if (!list->model()) return;
  const int icon = list->iconSize().width() > 0 ? list->iconSize().width() : 16;
  // The item's spacing around its icon and its text.
  const int margins =
      4 * (list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1);
  // Each row's first-column text is measured with icon and margins against the viewport: a
  // 90-pixel name, a 16-pixel icon and a focus margin of 2 (4 × 3 = 12) need 118. An icon size of
  // 0 or less counts as 16.
  for (int row = 0; row < list->model()->rowCount(); ++row) {
    const QString text = list->model()->index(row, 0).data().toString();
    Judge(out, list, text, list->fontMetrics().horizontalAdvance(text) + icon + margins,
          list->viewport()->width());
  }
}

void JudgeMenuBar(std::vector<ClippedText>& out, QMenuBar* bar) {
  for (QAction* entry : bar->actions()) {
    if (!entry->isVisible() || entry->text().isEmpty()) continue;
    // An entry with an empty geometry is given the bar's width plus one, so it is always reported;
    // otherwise its right pixel column is compared with the bar's width.
    const QRect place = bar->actionGeometry(entry);
    // An entry that does not fit moves into the bar's overflow button, unseen.
    Judge(out, bar, entry->text(), place.isEmpty() ? bar->width() + 1 : place.right(),
          bar->width());
  }
}

// A control reaching past its frame's edge is cut off there, text and all.
void JudgeInsideFrame(std::vector<ClippedText>& out, QWidget* control) {
  const QWidget* frame = control->parentWidget();
  // Windows and controls placed directly in a scroll area are skipped.
  if (!frame || control->isWindow() || qobject_cast<const QAbstractScrollArea*>(frame)) return;
  if (qobject_cast<QAbstractScrollArea*>(frame->parentWidget())) return;  // a viewport's content
  // The right edge is taken exclusive: a control at x 10 and 100 wide needs 110, which fits a
  // frame 110 wide.
  Judge(out, control, QStringLiteral("(right edge inside its frame)"),
        control->geometry().right() + 1, frame->width());
}

}  // namespace

std::vector<ClippedText> ClippedTexts(QWidget* window) {
  std::vector<ClippedText> out;
  for (QWidget* control : window->findChildren<QWidget*>()) {
    // Controls that belong to another window, or that are hidden relative to this one, are passed
    // over; isVisibleTo does not need the window itself on screen.
    if (control->window() != window || !control->isVisibleTo(window)) continue;
    // Every control gets the frame check. The first matching kind below then picks the one text
    // check, so a check box goes through the button branch, and only a list view named "sidebar"
    // is measured as a side bar.
    JudgeInsideFrame(out, control);
    if (auto* label = qobject_cast<QLabel*>(control))
      JudgeLabel(out, label);
    else if (auto* button = qobject_cast<QAbstractButton*>(control))
      JudgeButton(out, button);
    else if (auto* combo = qobject_cast<QComboBox*>(control))
      JudgeComboBox(out, combo);
    else if (auto* box = qobject_cast<QGroupBox*>(control))
      JudgeGroupBox(out, box);
    else if (auto* table = qobject_cast<QTableView*>(control))
      JudgeHeader(out, table);
    else if (auto* bar = qobject_cast<QMenuBar*>(control))
      JudgeMenuBar(out, bar);
    else if (auto* list = qobject_cast<QListView*>(control);
             list && list->objectName() == QStringLiteral("sidebar"))
      JudgeSideBar(out, list);
  }
  return out;
}
