// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/skins/SkinRendering.h"

#include <algorithm>
#include <map>
#include <type_traits>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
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

using SetText = std::function<void(const QString&)>;

constexpr int kActivationWaitMs = 5000;

template <typename T>
T* Add(QWidget& host, T* control) {
  host.layout()->addWidget(control);
  return control;
}

// A list of three entries in a table (the queue) or a tree (the folder
// dialogs); the text under test is the middle entry's, or the column caption's.
template <typename View>
SetText ListEntry(QWidget& host, QWidget*& focusOn, bool selected, bool enabled, bool header) {
  auto* view = Add(host, new View);
  auto* model = new QStandardItemModel(3, 1, view);
  view->setModel(model);
  if (header) model->setHorizontalHeaderLabels({QString()});
  if (auto* table = qobject_cast<QTableView*>(view)) {
    table->horizontalHeader()->setVisible(header);
    table->horizontalHeader()->setStretchLastSection(true);
    table->verticalHeader()->setVisible(false);
  } else if (auto* tree = qobject_cast<QTreeView*>(view)) {
    tree->setHeaderHidden(!header);
  }
  if (selected) view->setCurrentIndex(model->index(1, 0));
  view->setEnabled(enabled);
  focusOn = view;
  if (header) return [model](const QString& text) { model->setHorizontalHeaderLabels({text}); };
  return [model](const QString& text) { model->setItem(1, 0, new QStandardItem(text)); };
}

template <typename T>
SetText Captioned(QWidget& host, QWidget*& focusOn, bool enabled) {
  auto* control = Add(host, new T);
  control->setEnabled(enabled);
  focusOn = control;
  return [control](const QString& text) {
    control->setText(text);
    // An edit's caret stays where it was, before the text.
    if constexpr (std::is_same_v<T, QLineEdit>) control->setCursorPosition(0);
  };
}

SetText Combo(QWidget& host, QWidget*& focusOn, bool enabled) {
  auto* combo = Add(host, new QComboBox);
  combo->addItem(QString());
  combo->setEnabled(enabled);
  focusOn = combo;
  return [combo](const QString& text) { combo->setItemText(0, text); };
}

SetText Bar(QWidget& host, QWidget*& focusOn, int value, bool enabled) {
  auto* bar = Add(host, new QProgressBar);
  bar->setRange(0, 100);
  bar->setValue(value);
  bar->setEnabled(enabled);
  focusOn = bar;
  return [bar](const QString& text) { bar->setFormat(text); };
}

SetText Group(QWidget& host, QWidget*& focusOn, bool enabled) {
  auto* group = Add(host, new QGroupBox);
  group->setMinimumHeight(60);
  group->setEnabled(enabled);
  focusOn = group;
  return [group](const QString& text) { group->setTitle(text); };
}

// A menu with the entry under test between two others, open on the host.
SetText MenuEntry(QWidget& host, QWidget*& focusOn, bool selected, bool enabled) {
  auto* menu = new QMenu(&host);
  menu->addAction(QStringLiteral("-"));
  QAction* entry = menu->addAction(QString());
  menu->addAction(QStringLiteral("-"));
  entry->setEnabled(enabled);
  focusOn = nullptr;
  return [menu, entry, selected, &host](const QString& text) {
    entry->setText(text);
    if (!menu->isVisible()) {
      menu->popup(host.mapToGlobal(QPoint(10, 10)));
      menu->setFixedSize(menu->size());
    }
    if (selected) menu->setActiveAction(entry);
  };
}

// A menu bar with one menu, as the main window's.
SetText MenuBarEntry(QWidget& host, QWidget*& focusOn, bool enabled) {
  auto* bar = Add(host, new QMenuBar);
  QAction* entry = bar->addMenu(QString())->menuAction();
  entry->setEnabled(enabled);
  focusOn = bar;
  return [entry](const QString& text) { entry->setText(text); };
}

// The host window, shown and (for focus) active.
class Host {
 public:
  explicit Host(QWidget*& focusOn) : focusOn_(focusOn) {
    widget_.setLayout(new QVBoxLayout);
    widget_.layout()->setContentsMargins(12, 12, 12, 12);
  }
  QWidget& widget() { return widget_; }
  // Shows the host with the control at its size for the text it holds now,
  // so that taking the text away changes nothing else.
  bool Show(bool focused) {
    for (QWidget* control : widget_.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
      if (!qobject_cast<QMenu*>(control))
        control->setFixedHeight(std::max(control->sizeHint().height(), control->minimumHeight()));
    widget_.setFixedSize(320, 240);
    widget_.show();
    if (!QTest::qWaitForWindowExposed(&widget_, kActivationWaitMs)) return false;
    widget_.activateWindow();
    if (!QTest::qWaitForWindowActive(&widget_, kActivationWaitMs)) return false;
    if (focused)
      focusOn_->setFocus(Qt::TabFocusReason);
    else if (QWidget* focus = QApplication::focusWidget())
      focus->clearFocus();
    return true;
  }
  // What the screen shows: the host, and a menu open on it.
  QImage Grab() {
    QApplication::processEvents();
    for (QWidget* popup : widget_.findChildren<QMenu*>())
      if (popup->isVisible()) return popup->grab().toImage();
    return widget_.grab().toImage();
  }

 private:
  QWidget widget_;
  QWidget*& focusOn_;
};

// Solid blocks: every pixel inside the text is the text colour itself. The
// same number of wider spaces keeps whatever the text sits on (a caption's band).
QString Blocks() { return QString(6, QChar(0x2588)); }
QString Spaces() { return QString(6, QChar(0x2003)); }

}  // namespace

const std::vector<TextState>& TextStates() {
  using F = QWidget*&;
  static const std::vector<TextState> states = {
      {"label", false, [](QWidget& h, F f) { return Captioned<QLabel>(h, f, true); }},
      {"label, disabled", false, [](QWidget& h, F f) { return Captioned<QLabel>(h, f, false); }},
      {"button", false, [](QWidget& h, F f) { return Captioned<QPushButton>(h, f, true); }},
      {"button, focused", true, [](QWidget& h, F f) { return Captioned<QPushButton>(h, f, true); }},
      {"button, pressed", false,
       [](QWidget& h, F f) {
         SetText set = Captioned<QPushButton>(h, f, true);
         static_cast<QPushButton*>(f)->setDown(true);
         return set;
       }},
      {"button, disabled", false,
       [](QWidget& h, F f) { return Captioned<QPushButton>(h, f, false); }},
      {"check box", false, [](QWidget& h, F f) { return Captioned<QCheckBox>(h, f, true); }},
      {"check box, focused", true,
       [](QWidget& h, F f) { return Captioned<QCheckBox>(h, f, true); }},
      {"check box, disabled", false,
       [](QWidget& h, F f) { return Captioned<QCheckBox>(h, f, false); }},
      {"line edit", false, [](QWidget& h, F f) { return Captioned<QLineEdit>(h, f, true); }},
      {"line edit, focused", true,
       [](QWidget& h, F f) { return Captioned<QLineEdit>(h, f, true); }},
      {"line edit, read-only", false,
       [](QWidget& h, F f) {
         SetText set = Captioned<QLineEdit>(h, f, true);
         static_cast<QLineEdit*>(f)->setReadOnly(true);
         return set;
       }},
      {"line edit, disabled", false,
       [](QWidget& h, F f) { return Captioned<QLineEdit>(h, f, false); }},
      {"combo box", false, [](QWidget& h, F f) { return Combo(h, f, true); }},
      {"combo box, focused", true, [](QWidget& h, F f) { return Combo(h, f, true); }},
      {"combo box, disabled", false, [](QWidget& h, F f) { return Combo(h, f, false); }},
      {"group caption", false, [](QWidget& h, F f) { return Group(h, f, true); }},
      {"group caption, disabled", false, [](QWidget& h, F f) { return Group(h, f, false); }},
      {"progress text on the empty bar", false, [](QWidget& h, F f) { return Bar(h, f, 0, true); }},
      {"progress text on the full bar", false,
       [](QWidget& h, F f) { return Bar(h, f, 100, true); }},
      {"progress text, disabled", false, [](QWidget& h, F f) { return Bar(h, f, 0, false); }},
      {"list entry", false,
       [](QWidget& h, F f) { return ListEntry<QTableView>(h, f, false, true, false); }},
      {"list entry, selected", false,
       [](QWidget& h, F f) { return ListEntry<QTableView>(h, f, true, true, false); }},
      {"list entry, selected and focused", true,
       [](QWidget& h, F f) { return ListEntry<QTableView>(h, f, true, true, false); }},
      {"list entry, disabled", false,
       [](QWidget& h, F f) { return ListEntry<QTableView>(h, f, false, false, false); }},
      {kCurrentEntry.data(), false,
       [](QWidget& h, F f) { return ListEntry<QTableView>(h, f, true, false, false); }},
      {"list caption", false,
       [](QWidget& h, F f) { return ListEntry<QTableView>(h, f, false, true, true); }},
      {"list caption, disabled", false,
       [](QWidget& h, F f) { return ListEntry<QTableView>(h, f, false, false, true); }},
      {"folder tree entry", false,
       [](QWidget& h, F f) { return ListEntry<QTreeView>(h, f, false, true, false); }},
      {"folder tree entry, selected and focused", true,
       [](QWidget& h, F f) { return ListEntry<QTreeView>(h, f, true, true, false); }},
      {"folder tree entry, disabled", false,
       [](QWidget& h, F f) { return ListEntry<QTreeView>(h, f, false, false, false); }},
      {"menu bar entry", false, [](QWidget& h, F f) { return MenuBarEntry(h, f, true); }},
      {"menu bar entry, disabled", false,
       [](QWidget& h, F f) { return MenuBarEntry(h, f, false); }},
      {"menu entry", false, [](QWidget& h, F f) { return MenuEntry(h, f, false, true); }},
      {"menu entry, selected", false, [](QWidget& h, F f) { return MenuEntry(h, f, true, true); }},
      {"menu entry, disabled", false,
       [](QWidget& h, F f) { return MenuEntry(h, f, false, false); }},
  };
  return states;
}

QColor ChangedColour(const QImage& with, const QImage& without) {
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

TextReading ReadText(const TextState& state) {
  TextReading reading{state.what};
  QWidget* focusOn = nullptr;
  Host host(focusOn);
  const SetText setText = state.build(host.widget(), focusOn);
  setText(Blocks());
  if (!host.Show(state.focused)) return reading;
  setText(Blocks());  // a menu opens only on the shown host
  if (state.focused && !focusOn->hasFocus()) return reading;
  const QImage with = host.Grab().convertToFormat(QImage::Format_RGB32);
  setText(Spaces());
  const QImage without = host.Grab().convertToFormat(QImage::Format_RGB32);
  const QColor text = ChangedColour(with, without);
  if (!text.isValid()) return reading;
  reading.contrast = 21;
  for (int y = 0; y < std::min(with.height(), without.height()); ++y)
    for (int x = 0; x < std::min(with.width(), without.width()); ++x) {
      if (with.pixel(x, y) != text.rgb() || without.pixel(x, y) == text.rgb()) continue;
      ++reading.pixels;
      reading.contrast =
          std::min(reading.contrast, skincolour::Contrast(text, without.pixelColor(x, y)));
    }
  return reading;
}

const std::vector<FocusCase>& FocusCases() {
  static const std::vector<FocusCase> cases = {
      {"button", [](QWidget& h) { return Add(h, new QPushButton(QStringLiteral("OK"))); }},
      {"combo box",
       [](QWidget& h) {
         auto* combo = Add(h, new QComboBox);
         combo->addItem(QStringLiteral("128 kbps"));
         return combo;
       }},
      {"line edit", [](QWidget& h) { return Add(h, new QLineEdit(QStringLiteral("/tmp/"))); }},
      {"check box", [](QWidget& h) { return Add(h, new QCheckBox(QStringLiteral("Sub"))); }},
      {"list",
       [](QWidget& h) {
         auto* view = Add(h, new QTableView);
         view->setModel(new QStandardItemModel(1, 1, view));
         view->verticalHeader()->setVisible(false);  // as the queue shows it
         return view;
       }},
      {"folder tree",
       [](QWidget& h) {
         auto* view = Add(h, new QTreeView);
         view->setModel(new QStandardItemModel(1, 1, view));
         return view;
       }},
  };
  return cases;
}

FocusReading ReadFocus(const FocusCase& focusCase) {
  FocusReading reading;
  QWidget* control = nullptr;
  Host host(control);
  control = focusCase.build(host.widget());
  if (!host.Show(true) || !control->hasFocus()) return reading;
  const QImage focused = host.Grab().convertToFormat(QImage::Format_RGB32);
  control->clearFocus();
  const QImage plain = host.Grab().convertToFormat(QImage::Format_RGB32);
  reading.frame = ChangedColour(focused, plain);
  if (!reading.frame.isValid()) return reading;
  for (int y = 0; y < focused.height(); ++y)
    for (int x = 0; x < focused.width(); ++x)
      if (focused.pixel(x, y) != plain.pixel(x, y)) ++reading.pixels;
  // Across the middle row from the left: outside, the frame, then inside.
  const QRect box = control->geometry();
  const int y = box.center().y();
  int x = box.left();
  while (x < box.right() && focused.pixel(x, y) != reading.frame.rgb()) ++x;
  const int frameLeft = x;
  while (x < box.right() && focused.pixel(x, y) == reading.frame.rgb()) ++x;
  reading.outside = skincolour::Contrast(reading.frame, focused.pixelColor(frameLeft - 1, y));
  reading.inside = skincolour::Contrast(reading.frame, focused.pixelColor(x, y));
  return reading;
}
