// The controls of the main window, by group, with their ids, texts, kinds and
// accessible descriptions.
#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <algorithm>
#include <cmath>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/dalvo_dlg.h"
#include "app/language.h"
#include "device/ui/combo_accessible.h"
#include "device/ui/controls.h"

namespace dalvo {
namespace {

// Letters typed into these edits appear in upper case.
class UpperCaseValidator : public QValidator {
 public:
  using QValidator::QValidator;
  State validate(QString& input, int&) const override {
    input = input.toUpper();
    return Acceptable;
  }
};

// Only the digits 0-9 can be typed. (A regular expression would do the same,
// but compiling it costs the window's start the regular expression engine.)
class DigitsValidator : public QValidator {
 public:
  using QValidator::QValidator;
  State validate(QString& input, int&) const override {
    for (const QChar c : input)
      if (c < u'0' || c > u'9') return Invalid;
    return Acceptable;
  }
};

// A read-only text field as high as a number of lines: its height does not
// depend on the style's default for text areas.
class LinesEdit : public QPlainTextEdit {
 public:
  LinesEdit(int lines, QWidget* parent) : QPlainTextEdit(parent), lines_(lines) {
    setMinimumHeight(sizeHint().height());
  }
  QSize sizeHint() const override {
    const int frame = 2 * frameWidth();
    const int margin = static_cast<int>(2 * document()->documentMargin());
    return {200, lines_ * fontMetrics().lineSpacing() + frame + margin};
  }

 private:
  int lines_;
};

// A drop-down list whose size hint follows its entries as they are filled in
// (as wide as the longest), as Qt's AdjustToContents policy makes it. That
// policy also makes each box's popup (a window with a list view in it) the
// moment it is set, 27 of them before the window can show; this box leaves
// the popup to its first opening.
class FittedCombo : public QComboBox {
 public:
  explicit FittedCombo(QWidget* parent) : QComboBox(parent) {
    const auto changed = [this] {
      hint_ = QSize();
      updateGeometry();
    };
    QAbstractItemModel* m = model();
    connect(m, &QAbstractItemModel::rowsInserted, this, changed);
    connect(m, &QAbstractItemModel::rowsRemoved, this, changed);
    connect(m, &QAbstractItemModel::dataChanged, this, changed);
    connect(m, &QAbstractItemModel::modelReset, this, changed);
    connect(m, &QAbstractItemModel::layoutChanged, this, changed);
  }
  // The text of the widest entry (seven x's when there is none) and the
  // style's frame and arrow around it, as Qt measures an adjusting box.
  QSize sizeHint() const override {
    if (hint_.isValid()) return hint_;
    const QFontMetrics& fm = fontMetrics();
    QSize sh(count() == 0 ? 7 * fm.horizontalAdvance(u'x') : 0,
             std::max(static_cast<int>(std::ceil(QFontMetricsF(fm).height())), 14) + 2);
    // Entries measured once for all the window's lists in this font: many
    // lists hold the same entries (the six command line lists, the scenes).
    static QHash<QString, QHash<QString, int>> widthsByFont;
    QHash<QString, int>& widths = widthsByFont[font().key()];
    for (int i = 0; i < count(); ++i) {
      const QString text = itemText(i);
      auto it = widths.constFind(text);
      if (it == widths.constEnd()) it = widths.insert(text, fm.boundingRect(text).width());
      sh.setWidth(std::max(sh.width(), *it));
    }
    QStyleOptionComboBox opt;
    initStyleOption(&opt);
    hint_ = style()->sizeFromContents(QStyle::CT_ComboBox, &opt, sh, this);
    return hint_;
  }

 protected:
  void changeEvent(QEvent* event) override {
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) hint_ = QSize();
    QComboBox::changeEvent(event);
  }

 private:
  mutable QSize hint_;
};

// The command list: as high as eight rows when the window has room, four at
// least; it scrolls for the rest.
class CommandListView : public QTreeWidget {
 public:
  using QTreeWidget::QTreeWidget;
  QSize sizeHint() const override { return {QTreeWidget::sizeHint().width(), HeightFor(8)}; }
  QSize minimumSizeHint() const override { return {QTreeWidget::minimumSizeHint().width(), HeightFor(4)}; }

 private:
  int HeightFor(int rows) const {
    const int row = topLevelItemCount() > 0 ? sizeHintForRow(0) : fontMetrics().height() + 4;
    return header()->sizeHint().height() + rows * row + 2 * frameWidth();
  }
};

// Layouts of the window are compact: a small margin inside each group and
// little space between rows, so the whole window fits a laptop's screen.
template <class L>
L* Tight(L* layout) {
  layout->setContentsMargins(6, 2, 6, 4);
  layout->setSpacing(4);
  return layout;
}

enum EditFlags { kPlain = 0, kDigits = 1, kUpper = 2, kReadOnly = 4 };

QString Describe(QString label) {
  while (label.endsWith(u':') || label.endsWith(u'：')) label.chop(1);
  return label;
}

template <class T>
T* Named(T* w, int id) {
  w->setObjectName(ControlName(id));
  w->setProperty("controlId", id);
  return w;
}

class Builder {
 public:
  explicit Builder(QWidget* owner) : owner_(owner) {}

  QLineEdit* Edit(int id, const QString& description, int flags = kPlain) {
    auto* e = Named(new QLineEdit(owner_), id);
    e->setAccessibleDescription(Describe(description));
    if (flags & kDigits)
      e->setValidator(new DigitsValidator(e));
    if (flags & kUpper) e->setValidator(new UpperCaseValidator(e));
    if (flags & kReadOnly) e->setReadOnly(true);
    return e;
  }
  QPlainTextEdit* MultiEdit(int id, const QString& description, int lines) {
    auto* e = Named(new LinesEdit(lines, owner_), id);
    e->setAccessibleDescription(Describe(description));
    e->setReadOnly(true);
    return e;
  }
  QComboBox* Combo(int id, const QString& description) {
    auto* c = Named(new FittedCombo(owner_), id);
    c->setEditable(false);
    c->setAccessibleDescription(Describe(description));
    return c;
  }
  QPushButton* Button(int id, const QString& text) { return Named(NamedButton("", text), id); }
  // A button that the window adds beside the numbered controls (no id).
  QPushButton* NamedButton(const char* name, const QString& text) {
    auto* b = new QPushButton(text, owner_);
    b->setObjectName(QLatin1String(name));
    b->setAccessibleName(text);
    b->setAutoDefault(false);
    return b;
  }
  QCheckBox* Check(int id, const QString& text) {
    auto* c = Named(new QCheckBox(text, owner_), id);
    c->setAccessibleName(text);
    return c;
  }
  // A label; when buddy is given the label names it.
  QLabel* Label(const QString& text, QWidget* buddy = nullptr) {
    auto* l = new QLabel(text, owner_);
    if (buddy) l->setBuddy(buddy);
    return l;
  }
  QLabel* ValueLabel(int id, const QString& text, const QString& description) {
    auto* l = Named(new QLabel(text, owner_), id);
    l->setAccessibleDescription(Describe(description));
    return l;
  }
  // "label  widget" in a grid row.
  QLabel* Row(QGridLayout* g, int row, int col, const QString& label, QWidget* w, int span = 1) {
    auto* l = Label(label, w);
    g->addWidget(l, row, col);
    g->addWidget(w, row, col + 1, 1, span);
    return l;
  }
  // A hint shown beside a field, e.g. its range. A screen reader names a field
  // by its label, so the label's accessible name (and the field's) carries the
  // hint too; the description stays the label's text.
  QLabel* Hint(const QString& hint, QLabel* label) {
    QWidget* field = label->buddy();
    const QString named = label->text() + u' ' + hint;
    label->setAccessibleName(named);
    field->setAccessibleName(named);
    return Label(hint);
  }

 private:
  QWidget* owner_;
};

// A group box's title is also its accessible name: without one, screen readers
// name a group nested in another after the enclosing group. Set a title only
// here, so the two stay in step.
void SetGroupTitle(QGroupBox* group, const QString& title) {
  group->setTitle(title);
  group->setAccessibleName(title);
}

QGroupBox* Group(const QString& title, QWidget* owner) {
  auto* g = new QGroupBox(owner);
  SetGroupTitle(g, title);
  return g;
}

}  // namespace

void CDalvoDlg::BuildControls() {
  InstallComboBoxAccessibility();   // their values heard by a screen reader
  content_ = new QWidget;
  content_->setObjectName(QStringLiteral("content"));
  Builder b(content_);

  // --- Serial hardware settings ------------------------------------------
  // Left: the port and the function check boxes; right: the two inner groups
  // and the group's buttons.
  auto* serial = Group(tr("Serial hardware settings"), content_);
  {
    auto* g = Tight(new QGridLayout(serial));
    b.Row(g, 0, 0, tr("DMX512 mode:"), b.Combo(1020, tr("DMX512 mode:")), 2);
    auto* baud = b.Row(g, 1, 0, tr("Baud rate:"), b.Combo(1022, tr("Baud rate:")));
    g->addWidget(b.Hint(QStringLiteral("(RS485/232)"), baud), 1, 2);
    b.Row(g, 2, 0, tr("Stop Bits:"), b.Combo(1043, tr("Stop Bits:")));
    b.Row(g, 3, 0, tr("Parity:"), b.Combo(1044, tr("Parity:")));
    auto* address = b.Row(g, 4, 0, tr("RS485 Address"), b.Edit(1021, tr("RS485 Address"), kDigits));
    g->addWidget(b.Hint(tr("(Address:1~254)"), address), 4, 2);

    auto* checks = Tight(new QGridLayout);
    checks->addWidget(b.Check(1070, tr("ModBus RTU Enable")), 0, 0);
    checks->addWidget(b.Check(1072, tr("Switch Input Enable")), 0, 1);
    checks->addWidget(b.Check(1071, tr("MiDi Enable")), 1, 0);
    checks->addWidget(b.Check(1073, tr("Master  Enable")), 1, 1);
    checks->addWidget(b.Check(1074, tr("DMX512 Enable")), 2, 0);
    g->addLayout(checks, 5, 0, 1, 3);

    auto* side = Tight(new QVBoxLayout);
    auto* modbus = Group(tr("Modbus Register Base Address"), serial);
    auto* mg = Tight(new QGridLayout(modbus));
    b.Row(mg, 0, 0, tr("Start address:"), b.Edit(1045, tr("Start address:")));
    side->addWidget(modbus);

    auto* dmx = Group(tr("DMX512 Settings"), serial);
    auto* dg = Tight(new QGridLayout(dmx));
    b.Row(dg, 0, 0, tr("Address:"), b.Edit(1102, tr("Address:"), kDigits));
    dg->addWidget(b.Combo(1103, tr("DMX channel mode")), 1, 0, 1, 2);
    b.Row(dg, 2, 0, tr("DMX refresh rate"), b.Edit(1119, tr("DMX refresh rate"), kDigits));
    side->addWidget(dmx);

    auto* buttons = Tight(new QHBoxLayout);
    buttons->addWidget(b.Button(1053, tr("Send->Modify")));
    buttons->addWidget(b.Button(1059, tr("Read Settings")));
    side->addLayout(buttons);
    side->addStretch(1);
    g->addLayout(side, 0, 3, 6, 1);
    g->setRowStretch(6, 1);
  }

  // --- Switch inputs -------------------------------------------------------
  auto* sw = Group(tr("Switch Input --To-->RS485/232 Command/Scene Settings"), content_);
  {
    auto* g = Tight(new QGridLayout(sw));
    const int startIds[3] = {1046, 1047, 1048};
    const int onIds[3] = {1030, 1036, 1038};
    const int offIds[3] = {1031, 1037, 1039};
    const int onScene[3] = {1109, 1111, 1113};
    const int offScene[3] = {1110, 1112, 1114};
    for (int k = 0; k < 3; ++k) {
      auto* kg = Group(tr("K%1 Trigger Command/ Scene").arg(k + 1), sw);
      auto* kl = Tight(new QGridLayout(kg));
      b.Row(kl, 0, 0, tr("Start"), b.Combo(startIds[k], tr("Start")));
      b.Row(kl, 1, 0, tr("On"), b.Combo(onIds[k], tr("On")));
      b.Row(kl, 2, 0, tr("Scene"), b.Combo(onScene[k], tr("On scene")));
      b.Row(kl, 3, 0, tr("Off"), b.Combo(offIds[k], tr("Off")));
      b.Row(kl, 4, 0, tr("Scene"), b.Combo(offScene[k], tr("Off scene")));
      g->addWidget(kg, 0, k);
    }
    auto* buttons = Tight(new QHBoxLayout);
    buttons->addStretch();
    buttons->addWidget(b.Button(1058, tr("Send->Modify")));
    buttons->addWidget(b.Button(1060, tr("Read Settings")));
    g->addLayout(buttons, 1, 0, 1, 3);
    g->setRowStretch(2, 1);
  }

  // --- Command list --------------------------------------------------------
  auto* list = Group(
      tr("DMX512+Switch --To--Trigger CMD-->RS485/232 +MIDI  (Custom Command List,HEX e.g.,55 AA 01;55 AA 02...)"),
      content_);
  {
    auto* g = Tight(new QGridLayout(list));
    // The list takes the height the window has left: eight rows when there is
    // room, four at least, the rest by scrolling it.
    auto* tree = Named(new CommandListView(list), 1026);
    tree->setAccessibleDescription(tr("Command list"));
    g->addWidget(tree, 0, 0, 1, 6);
    g->setRowStretch(0, 1);
    auto* note = new QLabel(tr("Note: Select to enable this DMX value range trigger command! Supports 1/2/4/8/16 DMX "
                               "channel control modes"),
                            list);
    g->addWidget(note, 1, 0, 1, 6);
    // An item view takes no label from a buddy: the note is part of its name.
    tree->setAccessibleName(QStringLiteral("%1 (%2)").arg(tree->accessibleDescription(), note->text()));

    auto* lineNo = b.ValueLabel(1029, QStringLiteral("0"), tr("Command line No."));
    auto* cmdRow = Tight(new QHBoxLayout);
    cmdRow->addWidget(b.Label(tr("Command line No.->"), nullptr));
    lineNo->setMinimumWidth(24);
    cmdRow->addWidget(lineNo);
    // No label of its own: its name is its description (else the group's title names it).
    auto* command = b.Edit(1023, tr("Command text"), kUpper);
    command->setAccessibleName(command->accessibleDescription());
    cmdRow->addWidget(command, 1);
    cmdRow->addWidget(b.NamedButton("buildCommandButton", tr("Build...")));
    cmdRow->addWidget(b.ValueLabel(1120, QStringLiteral("0"), tr("Command length")));
    g->addLayout(cmdRow, 2, 0, 1, 6);
    // The edited commands read as a person would, with hints.
    auto* reading = new QLabel(list);
    reading->setObjectName(QStringLiteral("commandReading"));
    reading->setAccessibleDescription(tr("Command reading"));
    reading->setWordWrap(true);
    reading->setTextInteractionFlags(Qt::TextSelectableByMouse);
    g->addWidget(reading, 3, 0, 1, 6);

    b.Row(g, 4, 0, tr("Multiple command interval time(ms):"),
          b.Edit(1032, tr("Multiple command interval time(ms):"), kDigits));
    b.Row(g, 4, 2, tr("Command Function Remarks:"), b.Edit(1015, tr("Command Function Remarks:")));
    g->setColumnStretch(1, 1);
    g->setColumnStretch(3, 2);

    auto* buttons = Tight(new QHBoxLayout);
    buttons->addWidget(b.Button(1028, tr("Modify-->   Command line")));
    buttons->addWidget(b.NamedButton("sendLineButton", tr("Send this line now")));
    buttons->addWidget(b.Button(1104, tr("Clear Current Command Line")));
    buttons->addWidget(b.Button(1003, tr("Import command list")));
    buttons->addWidget(b.Button(1052, tr("Save Command List")));
    buttons->addStretch(1);
    g->addLayout(buttons, 5, 0, 1, 4);
    // Beside the last two rows, so it costs no height of its own.
    auto* burn = Group(tr("Burn list to device"), list);
    auto* bl = Tight(new QHBoxLayout(burn));
    bl->addWidget(b.Button(1054, tr("Burn Command List ")));
    bl->addWidget(b.Button(1056, tr("Read Command List ")));
    g->addWidget(burn, 4, 4, 2, 2, Qt::AlignBottom);
  }

  // --- DMX512 to RS485/232 byte stream -----------------------------------
  auto* stream =
      Group(tr("DMX512--To-->RS485/232 Byte stream format Custom (Master Mode Enable: may monopolize the RS485 bus)"),
            content_);
  {
    auto* g = Tight(new QGridLayout(stream));
    b.Row(g, 0, 0, tr("Sync Head:"), b.Edit(1033, tr("Sync Head:"), kUpper));
    b.Row(g, 0, 2, tr("Start channel"), b.Combo(1034, tr("Start channel")));
    b.Row(g, 0, 4, tr("Total channels"), b.Edit(1016, tr("Total channels"), kDigits));
    auto* range = b.Edit(1057, tr("Channel range"), kReadOnly);
    range->setAccessibleName(range->accessibleDescription());
    g->addWidget(range, 0, 6);
    b.Row(g, 0, 7, tr("Check Mode"), b.Combo(1040, tr("Check Mode")));
    b.Row(g, 1, 0, tr("Start byte"), b.Combo(1049, tr("Start byte")));
    b.Row(g, 1, 2, tr("Send Mode"), b.Combo(1041, tr("Send Mode")));
    b.Row(g, 1, 4, tr("Send Interval(ms)"), b.Edit(1014, tr("Send Interval(ms)"), kDigits));
    b.Row(g, 1, 7, tr("DMX512 channel values："), b.Edit(1050, tr("DMX512 channel values："), kUpper));
    b.Row(g, 2, 0, tr("Byte stream Package Out:"), b.Edit(1013, tr("Byte stream Package Out:"), kReadOnly), 6);
    auto* buttons = Tight(new QHBoxLayout);
    buttons->addWidget(b.Button(1051, tr("Create Command")));
    buttons->addWidget(b.Button(1055, tr("Send->Modify")));
    buttons->addWidget(b.Button(1061, tr("Read Settings")));
    g->addLayout(buttons, 2, 7, 1, 2, Qt::AlignRight);
    g->setColumnStretch(1, 1);
    g->setColumnStretch(8, 1);
  }

  // --- DMX512 to Modbus RTU master ---------------------------------------
  auto* modbusMaster = Group(tr("DMX512--to-->Modbus RTU Master Mode(the slave, no neet to ask)"),
                             content_);
  {
    auto* g = Tight(new QGridLayout(modbusMaster));
    b.Row(g, 0, 0, tr("Slave address:"), b.Edit(1121, tr("Slave address:"), kDigits));
    auto* startRegister = b.Row(g, 0, 2, tr("Start register address:"),
                                b.Edit(1122, tr("Start register address:"), kDigits));
    g->addWidget(b.Hint(tr("(DMX start channel)"), startRegister), 1, 2, 1, 2, Qt::AlignRight);
    auto* registers = b.Row(g, 0, 4, tr("Total number of registers:"),
                            b.Edit(1123, tr("Total number of registers:"), kDigits));
    g->addWidget(b.Hint(tr("(total number of DMX channels)"), registers), 1, 4, 1, 2, Qt::AlignRight);
    b.Row(g, 0, 6, tr("Send Mode"), b.Combo(1124, tr("Send Mode")));
    b.Row(g, 0, 8, tr("Send Interval(ms)"), b.Edit(1125, tr("Send Interval(ms)"), kDigits));
    auto* buttons = Tight(new QHBoxLayout);
    buttons->addWidget(b.Button(1115, tr("Send->Modify")));
    buttons->addWidget(b.Button(1126, tr("Read Settings")));
    g->addLayout(buttons, 1, 6, 1, 4, Qt::AlignRight);
    for (int c : {1, 3, 5, 9}) g->setColumnStretch(c, 1);
  }

  // --- Right-hand column ----------------------------------------------------
  auto* rightPanel = new QWidget(content_);
  auto* right = new QVBoxLayout(rightPanel);
  right->setContentsMargins(0, 0, 0, 0);
  right->setSpacing(4);
  {
    auto* status = b.MultiEdit(1000, tr(" Status information:"), 4);
    right->addWidget(b.Label(tr(" Status information:"), status));
    right->addWidget(status, 1);
    auto* info = b.MultiEdit(1007, tr("Device information："), 3);
    right->addWidget(b.Label(tr("Device information："), info));
    right->addWidget(info);

    auto* upgrade = Group(tr("Upgrade Firmware control"), content_);
    auto* ul = Tight(new QGridLayout(upgrade));
    ul->addWidget(b.Button(1004, tr("Open \n Firmware file")), 0, 0);
    ul->addWidget(b.Button(1002, tr("Start \nUpgrading firmware")), 0, 1);
    auto* path = b.MultiEdit(1006, tr("Firmware file path:"), 2);
    ul->addWidget(b.Label(tr("Firmware file path:"), path), 1, 0, 1, 2);
    ul->addWidget(path, 2, 0, 1, 2);
    auto* progress = Named(new QProgressBar(upgrade), 1005);
    progress->setAccessibleDescription(tr("Update Progress"));
    progress->setRange(0, 100);
    progress->setValue(0);
    ul->addWidget(b.Label(tr("Update Progress:"), progress), 3, 0);
    ul->addWidget(progress, 3, 1);
    ul->addWidget(b.Button(1017, tr("Read MCU-ID")), 4, 0);
    ul->addWidget(b.Button(1018, tr("Read MCU-Mode")), 4, 1);
    right->addWidget(upgrade);

    // The skin and the language share a grid, so their boxes line up.
    auto* choices = Tight(new QGridLayout);
    auto* skin = b.Combo(1035, tr("Skin:"));
    choices->addWidget(b.Label(tr("Skin:"), skin), 0, 0);
    choices->addWidget(skin, 0, 1);
    // The languages are named in their own words, so a user finds the one they
    // read whichever is shown.
    auto* language = new FittedCombo(content_);
    language->setObjectName(QStringLiteral("languageCombo"));
    language->setAccessibleDescription(QStringLiteral("Language"));
    language->addItem(QStringLiteral("English"), QString::fromLatin1(kLanguageEnglish));
    language->addItem(QStringLiteral("简体中文"), QString::fromLatin1(kLanguageChinese));
    choices->addWidget(b.Label(tr("Language:"), language), 1, 0);
    choices->addWidget(language, 1, 1);
    choices->setColumnStretch(1, 1);
    right->addLayout(choices);
    auto* languageNote = new QLabel(tr("The language changes at the next start."), content_);
    languageNote->setObjectName(QStringLiteral("languageNote"));
    languageNote->setWordWrap(true);
    languageNote->hide();
    right->addWidget(languageNote);
    right->addWidget(b.Button(1075, tr("Open \n Test and Debug Window...")));
    auto* maint = Tight(new QHBoxLayout);
    maint->addWidget(b.Button(1001, tr("Reset Device")));
    maint->addWidget(b.Button(1062, tr("Restore factory settings")));
    right->addLayout(maint);
    right->addWidget(b.Button(1127, tr("Move window-->")));

    auto* conv = Tight(new QHBoxLayout);
    auto* hexDec = Group(tr("HEX<--->DEC"), content_);
    auto* hl = Tight(new QVBoxLayout(hexDec));
    auto* dec = b.Edit(1063, tr("Values (DEC):"), kDigits);
    hl->addWidget(b.Label(tr("Values (DEC):"), dec));
    hl->addWidget(dec);
    auto* hex = b.Edit(1064, tr("Values (HEX):"), kReadOnly);
    hl->addWidget(b.Label(tr("Values (HEX):"), hex));
    hl->addWidget(hex);
    conv->addWidget(hexDec);
    auto* textCode = Group(tr("Text machine internal code"), content_);
    auto* tl = Tight(new QVBoxLayout(textCode));
    auto* str = b.Edit(1065, tr("Character String:"));
    tl->addWidget(b.Label(tr("Character String:"), str));
    tl->addWidget(str);
    auto* code = b.Edit(1066, tr("Text Code(HEX):"), kReadOnly);
    // Wide enough for the code of the start text whole.
    code->setMinimumWidth(code->fontMetrics().horizontalAdvance(QStringLiteral("BACC E1B0 35 31 32 ")) + 12);
    tl->addWidget(b.Label(tr("Text Code(HEX):"), code));
    tl->addWidget(code);
    conv->addWidget(textCode, 1);
    right->addLayout(conv);
  }

  auto* grid = new QGridLayout(content_);
  grid->setContentsMargins(6, 6, 6, 6);
  grid->setSpacing(6);
  groups_ = {serial, sw, list, stream, modbusMaster, rightPanel};
  ArrangeGroups(Arrangement::Wide);

  // Edits limited in length.
  Ctl<QLineEdit>(content_, 1021)->setMaxLength(3);
  Ctl<QLineEdit>(content_, 1102)->setMaxLength(3);

  AddHelp();
}

namespace {

// Puts a button's mnemonic (Alt+letter) into its text: before the first
// appearance of the letter, or as "(&X)" after a text without it (as the
// translations are). The accessible name is the text shown, without the marker.
void SetMnemonic(QAbstractButton* button, char letter) {
  QString text = button->text();
  const int at = text.indexOf(QLatin1Char(letter), 0, Qt::CaseInsensitive);
  if (at >= 0)
    text.insert(at, u'&');
  else
    text += QStringLiteral("(&%1)").arg(QChar::fromLatin1(letter).toUpper());
  button->setText(text);
  button->setAccessibleName(QString(text).remove(u'&'));
}

}  // namespace

CDalvoDlg::Arrangement CDalvoDlg::ArrangementFor(QSize room) const {
  const auto* grid = static_cast<QGridLayout*>(content_->layout());
  const int space = grid->horizontalSpacing();
  const QMargins m = grid->contentsMargins();
  const auto [serial, sw, list, stream, modbus, right] = groups_;
  auto w = [](const QWidget* g) { return g->minimumSizeHint().width(); };
  auto h = [](const QWidget* g) { return g->minimumSizeHint().height(); };
  const int frame = m.left() + m.right();
  const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  const int wideWidth = frame + std::max({w(serial) + space + w(sw), w(list), w(stream), w(modbus)}) + space + w(right);
  const int wideHeight = m.top() + m.bottom() +
      std::max(std::max(h(serial), h(sw)) + h(list) + h(stream) + h(modbus) + 3 * space, h(right));
  if (wideWidth <= room.width() - (wideHeight > room.height() ? bar : 0)) return Arrangement::Wide;
  const int stackedWidth =
      frame + std::max({w(serial), w(sw), w(list), w(stream), w(modbus)}) + space + w(right);
  return stackedWidth <= room.width() - bar ? Arrangement::Stacked : Arrangement::OneColumn;
}

void CDalvoDlg::ArrangeGroups(Arrangement arrangement) {
  if (arrangement == arrangement_) return;
  arrangement_ = arrangement;
  auto* grid = static_cast<QGridLayout*>(content_->layout());
  const auto [serial, sw, list, stream, modbus, right] = groups_;
  for (QWidget* g : groups_) grid->removeWidget(g);
  for (int i = 0; i < 6; ++i) {
    grid->setRowStretch(i, 0);
    if (i < 3) grid->setColumnStretch(i, 0);
  }
  switch (arrangement) {
    case Arrangement::Wide:
      // The serial and switch groups side by side, the list and the two
      // streams below them, the right-hand column beside it all.
      grid->addWidget(serial, 0, 0);
      grid->addWidget(sw, 0, 1);
      grid->addWidget(list, 1, 0, 1, 2);
      grid->addWidget(stream, 2, 0, 1, 2);
      grid->addWidget(modbus, 3, 0, 1, 2);
      grid->addWidget(right, 0, 2, 4, 1);
      grid->setColumnStretch(1, 1);
      grid->setRowStretch(1, 1);   // the command list takes what height is left
      break;
    case Arrangement::Stacked:
      // Narrower screens: the switch group goes under the serial group.
      for (int r = 0; r < 5; ++r) grid->addWidget(groups_[static_cast<std::size_t>(r)], r, 0);
      grid->addWidget(right, 0, 1, 5, 1);
      grid->setColumnStretch(0, 1);
      grid->setRowStretch(2, 1);
      break;
    case Arrangement::OneColumn:
      for (int r = 0; r < 6; ++r) grid->addWidget(groups_[static_cast<std::size_t>(r)], r, 0);
      grid->setColumnStretch(0, 1);
      grid->setRowStretch(2, 1);
      break;
  }
}

void CDalvoDlg::AddHelp() {
  const QString sendSettings = tr("Writes the settings of this group into the converter.");
  const QString readSettings = tr("Reads the settings of this group from the converter into the window.");
  const QString start = tr("State of the switch input when the converter starts.");
  const QString onCmd = tr("Command line the converter sends when the switch closes (NO Cmd: none).");
  const QString offCmd = tr("Command line the converter sends when the switch opens (NO Cmd: none).");
  const QString onScene = tr("Scene the converter outputs when the switch closes (Null: none). Choosing one shows it "
                             "on the DMX output at once.");
  const QString offScene = tr("Scene the converter outputs when the switch opens (Null: none). Choosing one shows it "
                              "on the DMX output at once.");
  const QString sendMode = tr("When the converter sends: all the time, at the send interval, or when a DMX value "
                              "changes.");
  const std::pair<int, QString> tips[] = {
      // Serial hardware settings
      {1020, tr("Which way the converter works: commands in on RS485/232 and DMX512 out, or DMX512 in and "
                "commands out on RS485/232 and MIDI.")},
      {1022, tr("Speed of the converter's RS485/232 port, in bit/s.")},
      {1043, tr("Stop bits of the converter's RS485/232 port.")},
      {1044, tr("Parity of the converter's RS485/232 port.")},
      {1021, tr("The converter's own address on the RS485 bus, 1 to 254.")},
      {1045, tr("First Modbus register of the converter, 0 to 65535.")},
      {1102, tr("The converter's DMX512 start address, 1 to 512.")},
      {1103, tr("How many DMX channels trigger the command lines (1, 2, 4, 8 or 16); the list's DMX value ranges "
                "follow it.")},
      {1119, tr("DMX512 refresh rate in Hz, 12 to 43.")},
      {1070, tr("Switches the converter's Modbus RTU function on or off (written with Send->Modify).")},
      {1072, tr("Switches the switch inputs K1 to K3 on or off (written with Send->Modify).")},
      {1071, tr("Switches the MIDI output on or off (written with Send->Modify).")},
      {1073, tr("Switches master mode on or off: the converter then sends the byte stream or the Modbus requests "
                "below by itself and may occupy the RS485 bus.")},
      {1074, tr("The DMX512 function; set by the model of the converter attached.")},
      {1053, sendSettings},
      {1059, readSettings},
      // Switch inputs
      {1046, start}, {1047, start}, {1048, start},
      {1030, onCmd}, {1036, onCmd}, {1038, onCmd},
      {1031, offCmd}, {1037, offCmd}, {1039, offCmd},
      {1109, onScene}, {1111, onScene}, {1113, onScene},
      {1110, offScene}, {1112, offScene}, {1114, offScene},
      {1058, sendSettings},
      {1060, readSettings},
      // Command list
      {1026, tr("The 32 trigger command lines. A line only fires when its box is ticked. Click a line to edit it "
                "below.")},
      {1023, tr("The line's commands as hex bytes, e.g. 55 AA 01; several commands separated by \";\".")},
      {1032, tr("Pause between the line's commands, in ms, 1 to 10000.")},
      {1015, tr("A note of your own: kept in the list file, never sent to the converter.")},
      {1028, tr("Puts the command text, interval and remark into the selected line. The converter changes only "
                "when the list is burned.")},
      {1104, tr("Empties the selected line.")},
      {1003, tr("Loads a command list file into the list; the converter is not changed.")},
      {1052, tr("Saves the list to a command list file.")},
      {1054, tr("Writes the whole list into the converter.")},
      {1056, tr("Reads the list from the converter into the window.")},
      // Byte stream
      {1033, tr("Bytes sent before each packet, in hex, at most 8.")},
      {1034, tr("First DMX channel in the packet, 1 to 512.")},
      {1016, tr("Number of DMX channels in the packet, 1 to 512; start and total stay within channel 512.")},
      {1040, tr("Check value added to each packet.")},
      {1049, tr("Byte of the packet where the check value's sum begins, 1 to 8.")},
      {1041, sendMode},
      {1014, tr("Pause between packets, in ms, 1 to 10000.")},
      {1050, tr("DMX values in hex from the start channel on, for Create Command.")},
      {1051, tr("Shows below the packet the converter would send for these values.")},
      {1055, sendSettings},
      {1061, readSettings},
      // Modbus master
      {1121, tr("Address of the Modbus slave the converter writes to, 0 to 255.")},
      {1122, tr("First register written in the slave, 0 to 65535; it takes the first DMX channel.")},
      {1123, tr("Number of registers written, one per DMX channel, 0 to 123.")},
      {1124, sendMode},
      {1125, tr("Pause between writes, in ms, 0 to 65535.")},
      {1115, sendSettings},
      {1126, readSettings},
      // Right-hand column
      {1004, tr("Chooses the firmware image file (.kro) for the converter's model.")},
      {1002, tr("Writes the chosen firmware into the converter. Keep it plugged in until the end.")},
      {1017, tr("Shows the identity of the converter's microcontroller.")},
      {1018, tr("Shows whether the converter runs its firmware or its upgrade loader.")},
      {1035, tr("Background colour of the window; kept for the next start.")},
      {1075, tr("Opens the window to drive and watch DMX channels, record scenes and send test bytes.")},
      {1001, tr("Restarts the converter; also stops a job that is running.")},
      {1062, tr("Sets every setting of the converter back to its factory value (you are asked first).")},
      {1127, tr("Shows scroll bars to move the window's content on a small screen.")},
      {1063, tr("A decimal number; its hex form is shown below.")},
      {1065, tr("A text; its bytes in the converter's code page are shown below.")},
  };
  for (const auto& [id, tip] : tips) MustCtl<QWidget>(content_, id)->setToolTip(tip);
  content_->findChild<QComboBox*>(QStringLiteral("languageCombo"))
      ->setToolTip(tr("Language of the windows; it changes at the next start."));
  content_->findChild<QPushButton*>(QStringLiteral("buildCommandButton"))
      ->setToolTip(tr("Builds one command (MIDI, Modbus RTU, text, hex with a check value) and adds it to the "
                      "edited line."));
  content_->findChild<QPushButton*>(QStringLiteral("sendLineButton"))
      ->setToolTip(tr("Sends the edited commands out of the converter's serial port now, with the interval "
                      "between them."));

  // Alt+letter on the main buttons of each group, no letter twice in the window
  // (Alt+F, Alt+D and Alt+H open the menus).
  const std::pair<int, char> mnemonics[] = {
      {1053, 'S'}, {1059, 'R'},                // serial settings
      {1058, 'N'}, {1060, 'A'},                // switch inputs
      {1028, 'M'}, {1104, 'C'}, {1003, 'I'}, {1052, 'V'}, {1054, 'B'}, {1056, 'L'},   // command list
      {1055, 'K'}, {1061, 'E'},                // byte stream (Alt+F is the File menu)
      {1115, 'Y'}, {1126, 'G'},                // Modbus master
      {1004, 'O'}, {1002, 'U'},                // firmware
      {1075, 'T'}, {1127, 'W'},                // test window, move window
  };
  for (const auto& [id, letter] : mnemonics) SetMnemonic(MustCtl<QAbstractButton>(content_, id), letter);
}

}  // namespace dalvo
