// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/skins/SkinRendering.h"

#include <algorithm>
#include <functional>
#include <map>
#include <type_traits>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QTreeView>
#include <QVBoxLayout>

#include "ui/SkinColour.h"

namespace {

// Upper bound for qWaitForWindowActive in Host::Show; when activation takes longer, Show returns
// false and the reading keeps its zero defaults, which the test's minimum pixel counts then
// report.
constexpr int kActivationWaitMs = 5000;

// A control on the host and the one way a test changes it: its text.
struct Control {
  // Null for the menu, which opens as its own popup rather than sitting in the host's layout; Host
  // then neither lays it out nor disables it, and Grab finds the menu among the host's children
  // instead.
  QWidget* widget = nullptr;
  // Called with blocks, then with spaces, or once with a caption for focus, so each setter
  // replaces the text in place without rebuilding the control.
  std::function<void(const QString&)> setText;
};

template <typename T>
Control Captioned(T* control) {
  // The QLineEdit branch is compiled only for edits, so labels, buttons and check boxes get just
  // setText.
  return {control, [control](const QString& text) {
            control->setText(text);
            // An edit's caret stays where it was, before the text.
            if constexpr (std::is_same_v<T, QLineEdit>) control->setCursorPosition(0);
          }};
}

// Three entries in a table (the queue) or a tree (the folder dialogs); the
// text is the middle entry's, or the column caption's.
Control Entries(QAbstractItemView* view, unsigned flags, bool caption) {
  // The model is parented to the view and is deleted with it; three rows give the middle entry
  // neighbours above and below.
  auto* model = new QStandardItemModel(3, 1, view);
  view->setModel(model);
  model->setHorizontalHeaderLabels({QString()});
  if (auto* table = qobject_cast<QTableView*>(view)) {
    table->horizontalHeader()->setVisible(caption);
    table->horizontalHeader()->setStretchLastSection(true);
    table->verticalHeader()->setVisible(false);  // as the queue shows it
  }
  // Row 1 is made current here, before any text exists; the setter later replaces the item in that
  // same row, so the text is drawn in the selected state.
  if (flags & kSelected) view->setCurrentIndex(model->index(1, 0));
  // With a caption, the setter writes the header label instead, so the measured pixels are the
  // header's rather than an entry's.
  if (caption)
    return {view, [model](const QString& text) { model->setHorizontalHeaderLabels({text}); }};
  return {view, [model](const QString& text) { model->setItem(1, 0, new QStandardItem(text)); }};
}

// A menu with the entry between two others, opened on the host once it shows.
Control MenuEntry(QWidget& host, unsigned flags) {
  // Parented to the host, so Host::Grab finds it with findChildren and it is deleted with the
  // host.
  auto* menu = new QMenu(&host);
  menu->addAction(QStringLiteral("-"));
  QAction* entry = menu->addAction(QString());
  menu->addAction(QStringLiteral("-"));
  // The entry is disabled through its action, because Host only disables a control widget and this
  // control has none.
  entry->setEnabled(!(flags & kDisabled));
  // Before the host is shown, the setter only stores the text. The first call after that pops the
  // menu up at a point inside the host, and later calls just change the text. Fixing the size
  // after the first popup keeps the swap from blocks to spaces from resizing the menu.
  return {nullptr, [menu, entry, flags, &host](const QString& text) {
            entry->setText(text);
            if (!host.isVisible()) return;
            if (!menu->isVisible()) {
              menu->popup(host.mapToGlobal(QPoint(10, 10)));
              menu->setFixedSize(menu->size());
            }
            // Set on every call, so the highlight is present in both grabs and only the text
            // differs between them.
            if (flags & kSelected) menu->setActiveAction(entry);
          }};
}

// The widget with one of its switches set.
template <typename Widget, typename Setter>
Widget* Set(Widget* widget, Setter setter, bool on) {
  (widget->*setter)(on);
  return widget;
}

// Applies at construction the flags that need a widget call (pressed, read-only, full, selected,
// menu disabled); Host and Show handle disabled and focus later. Widgets are created without a
// parent, and the host's layout takes them.
Control Build(QWidget& host, ControlKind kind, unsigned flags) {
  switch (kind) {
    case ControlKind::Label:
      return Captioned(new QLabel);
    case ControlKind::Button:
      return Captioned(Set(new QPushButton, &QPushButton::setDown, flags & kPressed));
    case ControlKind::CheckBox:
      return Captioned(new QCheckBox);
    case ControlKind::LineEdit:
      return Captioned(Set(new QLineEdit, &QLineEdit::setReadOnly, flags & kReadOnly));
    case ControlKind::ComboBox: {
      auto* combo = new QComboBox;
      // A single empty item whose text the setter rewrites, so the shown entry is index 0
      // throughout.
      combo->addItem(QString());
      return {combo, [combo](const QString& text) { combo->setItemText(0, text); }};
    }
    case ControlKind::GroupCaption: {
      auto* group = new QGroupBox;
      // Kept by Show, which takes the larger of this and the size hint.
      group->setMinimumHeight(60);
      return {group, [group](const QString& text) { group->setTitle(text); }};
    }
    case ControlKind::ProgressBar: {
      auto* bar = new QProgressBar;
      // kFull puts the text over the filled part and kPlain over the empty groove; the format
      // string takes the place of the percentage text.
      bar->setValue(flags & kFull ? 100 : 0);
      return {bar, [bar](const QString& text) { bar->setFormat(text); }};
    }
    case ControlKind::List:
    case ControlKind::ListCaption:
      // A list and its caption share the table; only ListCaption shows the header and sends the
      // text to it.
      return Entries(new QTableView, flags, kind == ControlKind::ListCaption);
    case ControlKind::FolderTree:
      return Entries(new QTreeView, flags, false);
    case ControlKind::MenuBar: {
      auto* bar = new QMenuBar;
      // The bar's only entry is the menu's action; changing the action's text changes the title in
      // the bar.
      QAction* entry = bar->addMenu(QString())->menuAction();
      entry->setEnabled(!(flags & kDisabled));
      return {bar, [entry](const QString& text) { entry->setText(text); }};
    }
    case ControlKind::Menu:
      return MenuEntry(host, flags);
  }
  return {};
}

// A window of the skin's colours holding one control in one state.
class Host {
 public:
  Host(ControlKind kind, unsigned flags) {
    widget_.setLayout(new QVBoxLayout);
    // Margins leave window background on every side of the control.
    widget_.layout()->setContentsMargins(12, 12, 12, 12);
    control_ = Build(widget_, kind, flags);
    if (control_.widget) {
      widget_.layout()->addWidget(control_.widget);
      // Applied after Build, on the widget itself.
      if (flags & kDisabled) control_.widget->setEnabled(false);
    }
  }

  QWidget* control() const { return control_.widget; }
  void SetText(const QString& text) { control_.setText(text); }

  // Shows the host, active, with the control at its size for the text it
  // holds now, so that changing the text changes nothing else.
  bool Show(bool focused) {
    // Freezing the height at the current text's hint, like the fixed window size, means the swap
    // from blocks to spaces cannot make the layout move.
    if (control_.widget)
      control_.widget->setFixedHeight(
          std::max(control_.widget->sizeHint().height(), control_.widget->minimumHeight()));
    widget_.setFixedSize(320, 240);
    widget_.show();
    widget_.activateWindow();
    // Keyboard focus needs an active window; on failure the caller keeps an empty reading.
    if (!QTest::qWaitForWindowActive(&widget_, kActivationWaitMs)) return false;
    // When unfocused, whatever took focus on activation loses it, so the plain state shows no
    // focus at all.
    if (focused)
      control_.widget->setFocus(Qt::TabFocusReason);
    else if (QWidget* focus = QApplication::focusWidget())
      focus->clearFocus();
    // A control that does not take focus makes Show fail for focused states.
    return !focused || control_.widget->hasFocus();
  }

  // What the screen shows: the host, or a menu open on it.
  QImage Grab() {
    // Pending paint and popup events are handled first, so the grab shows the latest text.
    QApplication::processEvents();
    // An open menu is a separate window, so it is grabbed instead of the host; both grabs become
    // RGB32, so pixels compare as plain QRgb values.
    for (QMenu* menu : widget_.findChildren<QMenu*>())
      if (menu->isVisible()) return menu->grab().toImage().convertToFormat(QImage::Format_RGB32);
    return widget_.grab().toImage().convertToFormat(QImage::Format_RGB32);
  }

 private:
  QWidget widget_;
  Control control_;
};

// The colour most of the differing pixels take, or invalid when none differ.
QColor ChangedColour(const QImage& with, const QImage& without) {
  // Counts, for each colour in the first image, the pixels over the shared area that differ from
  // the second image. For example, if 450 pixels change to the text colour and 50 to edge shades,
  // the text colour wins. Ties go to the lowest QRgb, since max_element keeps the first maximum in
  // the map's ascending order.
  std::map<QRgb, int> counts;
  for (int y = 0; y < std::min(with.height(), without.height()); ++y)
    for (int x = 0; x < std::min(with.width(), without.width()); ++x)
      if (with.pixel(x, y) != without.pixel(x, y)) ++counts[with.pixel(x, y)];
  if (counts.empty()) return QColor();
  const auto most =
      std::max_element(counts.begin(), counts.end(),
                       [](const auto& a, const auto& b) { return a.second < b.second; });
  return QColor::fromRgb(most->first);
}

// Solid blocks: every pixel inside the text is the text colour itself. The
// same number of wider spaces keeps whatever the text sits on (a caption's band).
QString Blocks() { return QString(6, QChar(0x2588)); }
QString Spaces() { return QString(6, QChar(0x2003)); }

}  // namespace

const std::vector<TextState>& TextStates() {
  using K = ControlKind;
  // Built once on first call. Flags combine with |, so one entry can be selected and focused, or
  // selected and disabled.
  static const std::vector<TextState> states = {
      {"label", K::Label, kPlain},
      {"label, disabled", K::Label, kDisabled},
      {"button", K::Button, kPlain},
      {"button, focused", K::Button, kFocused},
      {"button, pressed", K::Button, kPressed},
      {"button, disabled", K::Button, kDisabled},
      {"check box", K::CheckBox, kPlain},
      {"check box, focused", K::CheckBox, kFocused},
      {"check box, disabled", K::CheckBox, kDisabled},
      {"line edit", K::LineEdit, kPlain},
      {"line edit, focused", K::LineEdit, kFocused},
      {"line edit, read-only", K::LineEdit, kReadOnly},
      {"line edit, disabled", K::LineEdit, kDisabled},
      {"combo box", K::ComboBox, kPlain},
      {"combo box, focused", K::ComboBox, kFocused},
      {"combo box, disabled", K::ComboBox, kDisabled},
      {"group caption", K::GroupCaption, kPlain},
      {"group caption, disabled", K::GroupCaption, kDisabled},
      {"progress text on the empty bar", K::ProgressBar, kPlain},
      {"progress text on the full bar", K::ProgressBar, kFull},
      {"progress text, disabled", K::ProgressBar, kDisabled},
      {"list entry", K::List, kPlain},
      {"list entry, selected", K::List, kSelected},
      {"list entry, selected and focused", K::List, kSelected | kFocused},
      {"list entry, disabled", K::List, kDisabled},
      {kCurrentEntry.data(), K::List, kSelected | kDisabled},
      {"list caption", K::ListCaption, kPlain},
      {"list caption, disabled", K::ListCaption, kDisabled},
      {"folder tree entry", K::FolderTree, kPlain},
      {"folder tree entry, selected and focused", K::FolderTree, kSelected | kFocused},
      {"folder tree entry, disabled", K::FolderTree, kDisabled},
      {"menu bar entry", K::MenuBar, kPlain},
      {"menu bar entry, disabled", K::MenuBar, kDisabled},
      {"menu entry", K::Menu, kPlain},
      {"menu entry, selected", K::Menu, kSelected},
      {"menu entry, disabled", K::Menu, kDisabled},
  };
  return states;
}

TextReading ReadText(const TextState& state) {
  TextReading reading{state.what};
  Host host(state.kind, state.flags);
  // Set before Show, so the control's fixed height fits the blocks.
  host.SetText(Blocks());
  if (!host.Show(state.flags & kFocused)) return reading;
  host.SetText(Blocks());  // a menu opens only on the shown host
  const QImage with = host.Grab();
  host.SetText(Spaces());
  const QImage without = host.Grab();
  const QColor text = ChangedColour(with, without);
  if (!text.isValid()) return reading;
  // A ceiling that each text pixel can only lower; a reading that stops before this stays at 0
  // contrast and 0 pixels.
  reading.contrast = 21;
  for (int y = 0; y < std::min(with.height(), without.height()); ++y)
    for (int x = 0; x < std::min(with.width(), without.width()); ++x) {
      // Only pixels that turn into the text colour count, and each is compared with what the
      // spaces grab shows there. For example, grey text over a white field and a blue band reports
      // the lower of the two contrasts.
      if (with.pixel(x, y) != text.rgb() || without.pixel(x, y) == text.rgb()) continue;
      ++reading.pixels;
      reading.contrast =
          std::min(reading.contrast, skincolour::Contrast(text, without.pixelColor(x, y)));
    }
  return reading;
}

const std::vector<FocusKind>& FocusKinds() {
  using K = ControlKind;
  // The read-only edit is a separate kind because its flag reaches Build.
  static const std::vector<FocusKind> kinds = {
      {"button", K::Button},          {"combo box", K::ComboBox},
      {"line edit", K::LineEdit},     {"read-only line edit", K::LineEdit, kReadOnly},
      {"check box", K::CheckBox},     {"list", K::List},
      {"folder tree", K::FolderTree},
  };
  return kinds;
}

FocusReading ReadFocus(const FocusKind& focus) {
  FocusReading reading;
  Host host(focus.kind, focus.flags);
  host.SetText(QStringLiteral("Abc"));
  if (!host.Show(true)) return reading;
  // The same host is grabbed focused and then with the focus cleared, so the changed pixels are
  // the focus indication, and their most common colour is taken as the frame.
  const QImage focused = host.Grab();
  host.control()->clearFocus();
  const QImage plain = host.Grab();
  reading.frame = ChangedColour(focused, plain);
  if (!reading.frame.isValid()) return reading;
  // Counts every changed pixel, not only frame-coloured ones.
  for (int y = 0; y < focused.height(); ++y)
    for (int x = 0; x < focused.width(); ++x)
      if (focused.pixel(x, y) != plain.pixel(x, y)) ++reading.pixels;
  // Across the middle row from the left: outside, the frame, then inside.
  const QRect box = host.control()->geometry();
  // The geometry is in host coordinates, which match the host grab. Example: with the frame at x
  // 24 and 25, outside is read at 23 and inside at 26.
  const int y = box.center().y();
  int x = box.left();
  while (x < box.right() && focused.pixel(x, y) != reading.frame.rgb()) ++x;
  const int frameLeft = x;
  while (x < box.right() && focused.pixel(x, y) == reading.frame.rgb()) ++x;
  reading.outside = skincolour::Contrast(reading.frame, focused.pixelColor(frameLeft - 1, y));
  reading.inside = skincolour::Contrast(reading.frame, focused.pixelColor(x, y));
  return reading;
}
