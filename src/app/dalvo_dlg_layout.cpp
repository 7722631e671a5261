// The controls of the main window, by group, with their ids, texts, kinds and
// accessible descriptions.
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/dalvo_dlg.h"
#include "app/language.h"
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
      e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), e));
    if (flags & kUpper) e->setValidator(new UpperCaseValidator(e));
    if (flags & kReadOnly) e->setReadOnly(true);
    return e;
  }
  QPlainTextEdit* MultiEdit(int id, const QString& description) {
    auto* e = Named(new QPlainTextEdit(owner_), id);
    e->setAccessibleDescription(Describe(description));
    e->setReadOnly(true);
    return e;
  }
  QComboBox* Combo(int id, const QString& description) {
    auto* c = Named(new QComboBox(owner_), id);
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
  void Row(QGridLayout* g, int row, int col, const QString& label, QWidget* w, int span = 1) {
    g->addWidget(Label(label, w), row, col);
    g->addWidget(w, row, col + 1, 1, span);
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
  content_ = new QWidget;
  content_->setObjectName(QStringLiteral("content"));
  Builder b(content_);

  // --- Serial hardware settings ------------------------------------------
  auto* serial = Group(tr("Serial hardware settings"), content_);
  {
    auto* g = new QGridLayout(serial);
    b.Row(g, 0, 0, tr("DMX512 mode:"), b.Combo(1020, tr("DMX512 mode:")), 2);
    b.Row(g, 1, 0, tr("Baud rate:"), b.Combo(1022, tr("Baud rate:")));
    g->addWidget(b.Label(QStringLiteral("(RS485/232)")), 1, 2);
    b.Row(g, 2, 0, tr("Stop Bits:"), b.Combo(1043, tr("Stop Bits:")));
    b.Row(g, 3, 0, tr("Parity:"), b.Combo(1044, tr("Parity:")));
    b.Row(g, 4, 0, tr("RS485 Address"), b.Edit(1021, tr("RS485 Address"), kDigits));
    g->addWidget(b.Label(tr("(Address:1~254)")), 4, 2);

    auto* checks = new QGridLayout;
    checks->addWidget(b.Check(1070, tr("ModBus RTU Enable")), 0, 0);
    checks->addWidget(b.Check(1072, tr("Switch Input Enable")), 0, 1);
    checks->addWidget(b.Check(1071, tr("MiDi Enable")), 1, 0);
    checks->addWidget(b.Check(1073, tr("Master  Enable")), 1, 1);
    checks->addWidget(b.Check(1074, tr("DMX512 Enable")), 2, 0);
    g->addLayout(checks, 5, 0, 1, 3);

    auto* modbus = Group(tr("Modbus Register Base Address"), serial);
    auto* mg = new QGridLayout(modbus);
    b.Row(mg, 0, 0, tr("Start address:"), b.Edit(1045, tr("Start address:")));
    g->addWidget(modbus, 0, 3, 2, 1);

    auto* dmx = Group(tr("DMX512 Settings"), serial);
    auto* dg = new QGridLayout(dmx);
    b.Row(dg, 0, 0, tr("Address:"), b.Edit(1102, tr("Address:"), kDigits));
    dg->addWidget(b.Combo(1103, tr("DMX channel mode")), 1, 0, 1, 2);
    b.Row(dg, 2, 0, tr("DMX refresh rate"), b.Edit(1119, tr("DMX refresh rate"), kDigits));
    g->addWidget(dmx, 2, 3, 3, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(b.Button(1053, tr("Send->Modify")));
    buttons->addWidget(b.Button(1059, tr("Read Settings")));
    g->addLayout(buttons, 5, 3);
  }

  // --- Switch inputs -------------------------------------------------------
  auto* sw = Group(tr("Switch Input --To-->RS485/232 Command/Scene Settings"), content_);
  {
    auto* g = new QGridLayout(sw);
    const int startIds[3] = {1046, 1047, 1048};
    const int onIds[3] = {1030, 1036, 1038};
    const int offIds[3] = {1031, 1037, 1039};
    const int onScene[3] = {1109, 1111, 1113};
    const int offScene[3] = {1110, 1112, 1114};
    for (int k = 0; k < 3; ++k) {
      auto* kg = Group(tr("K%1 Trigger Command/ Scene").arg(k + 1), sw);
      auto* kl = new QGridLayout(kg);
      b.Row(kl, 0, 0, tr("Start"), b.Combo(startIds[k], tr("Start")));
      b.Row(kl, 1, 0, tr("On"), b.Combo(onIds[k], tr("On")));
      b.Row(kl, 2, 0, tr("Scene"), b.Combo(onScene[k], tr("On scene")));
      b.Row(kl, 3, 0, tr("Off"), b.Combo(offIds[k], tr("Off")));
      b.Row(kl, 4, 0, tr("Scene"), b.Combo(offScene[k], tr("Off scene")));
      g->addWidget(kg, 0, k);
    }
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(b.Button(1058, tr("Send->Modify")));
    buttons->addWidget(b.Button(1060, tr("Read Settings")));
    g->addLayout(buttons, 1, 0, 1, 3);
  }

  // --- Command list --------------------------------------------------------
  auto* list = Group(
      tr("DMX512+Switch --To--Trigger CMD-->RS485/232 +MIDI  (Custom Command List,HEX e.g.,55 AA 01;55 AA 02...)"),
      content_);
  {
    auto* g = new QGridLayout(list);
    auto* tree = Named(new QTreeWidget(list), 1026);
    tree->setAccessibleDescription(tr("Command list"));
    tree->setMinimumHeight(260);
    g->addWidget(tree, 0, 0, 1, 6);
    g->addWidget(new QLabel(tr("Note: Select to enable this DMX value range trigger command! Supports 1/2/4/8/16 DMX "
                               "channel control modes"),
                            list),
                 1, 0, 1, 6);

    auto* lineNo = b.ValueLabel(1029, QStringLiteral("0"), tr("Command line No."));
    auto* cmdRow = new QHBoxLayout;
    cmdRow->addWidget(b.Label(tr("Command line No.->"), nullptr));
    lineNo->setMinimumWidth(24);
    cmdRow->addWidget(lineNo);
    cmdRow->addWidget(b.Edit(1023, tr("Command text"), kUpper), 1);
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
    b.Row(g, 4, 2, tr("Command Function Remarks:"),
          b.Edit(1015, tr("Command Function Remarks:")), 2);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(b.Button(1028, tr("Modify-->   Command line")));
    buttons->addWidget(b.NamedButton("sendLineButton", tr("Send this line now")));
    buttons->addWidget(b.Button(1104, tr("Clear Current Command Line")));
    buttons->addWidget(b.Button(1003, tr("Import command list")));
    buttons->addWidget(b.Button(1052, tr("Save Command List")));
    auto* burn = Group(tr("Burn list to device"), list);
    auto* bl = new QHBoxLayout(burn);
    bl->addWidget(b.Button(1054, tr("Burn Command List ")));
    bl->addWidget(b.Button(1056, tr("Read Command List ")));
    buttons->addWidget(burn);
    g->addLayout(buttons, 5, 0, 1, 6);
  }

  // --- DMX512 to RS485/232 byte stream -----------------------------------
  auto* stream =
      Group(tr("DMX512--To-->RS485/232 Byte stream format Custom (Master Mode Enable: may monopolize the RS485 bus)"),
            content_);
  {
    auto* g = new QGridLayout(stream);
    b.Row(g, 0, 0, tr("Sync Head:"), b.Edit(1033, tr("Sync Head:"), kUpper));
    b.Row(g, 0, 2, tr("Start channel"), b.Combo(1034, tr("Start channel")));
    b.Row(g, 0, 4, tr("Total channels"), b.Edit(1016, tr("Total channels"), kDigits));
    g->addWidget(b.Edit(1057, tr("Channel range"), kReadOnly), 0, 6);
    b.Row(g, 1, 0, tr("Check Mode"), b.Combo(1040, tr("Check Mode")));
    b.Row(g, 1, 2, tr("Start byte"), b.Combo(1049, tr("Start byte")));
    b.Row(g, 1, 4, tr("Send Mode"), b.Combo(1041, tr("Send Mode")));
    b.Row(g, 1, 6, tr("Send Interval(ms)"), b.Edit(1014, tr("Send Interval(ms)"), kDigits));
    b.Row(g, 2, 0, tr("DMX512 channel values："),
          b.Edit(1050, tr("DMX512 channel values："), kUpper), 3);
    g->addWidget(b.Button(1051, tr("Create Command")), 2, 4);
    g->addWidget(b.Button(1055, tr("Send->Modify")), 2, 5);
    g->addWidget(b.Button(1061, tr("Read Settings")), 2, 6);
    b.Row(g, 3, 0, tr("Byte stream Package Out:"),
          b.Edit(1013, tr("Byte stream Package Out:"), kReadOnly), 6);
  }

  // --- DMX512 to Modbus RTU master ---------------------------------------
  auto* modbusMaster = Group(tr("DMX512--to-->Modbus RTU Master Mode(the slave, no neet to ask)"),
                             content_);
  {
    auto* g = new QGridLayout(modbusMaster);
    b.Row(g, 0, 0, tr("Slave address:"), b.Edit(1121, tr("Slave address:"), kDigits));
    b.Row(g, 0, 2, tr("Start register address:"),
          b.Edit(1122, tr("Start register address:"), kDigits));
    g->addWidget(b.Label(tr("(DMX start channel)")), 1, 3);
    b.Row(g, 0, 4, tr("Total number of registers:"),
          b.Edit(1123, tr("Total number of registers:"), kDigits));
    g->addWidget(b.Label(tr("(total number of DMX channels)")), 1, 5);
    b.Row(g, 0, 6, tr("Send Mode"), b.Combo(1124, tr("Send Mode")));
    b.Row(g, 0, 8, tr("Send Interval(ms)"), b.Edit(1125, tr("Send Interval(ms)"), kDigits));
    g->addWidget(b.Button(1115, tr("Send->Modify")), 1, 7);
    g->addWidget(b.Button(1126, tr("Read Settings")), 1, 8);
  }

  // --- Right-hand column ----------------------------------------------------
  auto* right = new QVBoxLayout;
  {
    auto* status = b.MultiEdit(1000, tr(" Status information:"));
    right->addWidget(b.Label(tr(" Status information:"), status));
    status->setMinimumHeight(90);
    right->addWidget(status);
    auto* info = b.MultiEdit(1007, tr("Device information："));
    right->addWidget(b.Label(tr("Device information："), info));
    info->setMinimumHeight(64);
    right->addWidget(info);

    auto* upgrade = Group(tr("Upgrade Firmware control"), content_);
    auto* ul = new QGridLayout(upgrade);
    ul->addWidget(b.Button(1004, tr("Open \n Firmware file")), 0, 0);
    ul->addWidget(b.Button(1002, tr("Start \nUpgrading firmware")), 0, 1);
    auto* path = b.MultiEdit(1006, tr("Firmware file path:"));
    path->setMaximumHeight(60);
    ul->addWidget(b.Label(tr("Firmware file path:"), path), 1, 0, 1, 2);
    ul->addWidget(path, 2, 0, 1, 2);
    auto* progress = Named(new QProgressBar(upgrade), 1005);
    progress->setAccessibleDescription(tr("Update Progress"));
    progress->setRange(0, 100);
    progress->setValue(0);
    ul->addWidget(b.Label(tr("Update Progress:"), progress), 3, 0, 1, 2);
    ul->addWidget(progress, 4, 0, 1, 2);
    ul->addWidget(b.Button(1017, tr("Read MCU-ID")), 5, 0);
    ul->addWidget(b.Button(1018, tr("Read MCU-Mode")), 5, 1);
    right->addWidget(upgrade);

    auto* skinRow = new QHBoxLayout;
    auto* skin = b.Combo(1035, tr("Skin:"));
    skinRow->addWidget(b.Label(tr("Skin:"), skin));
    skinRow->addWidget(skin, 1);
    right->addLayout(skinRow);
    // The language, beside the skin. The languages are named in their own words,
    // so a user finds the one they read whichever is shown.
    auto* languageRow = new QHBoxLayout;
    auto* language = new QComboBox(content_);
    language->setObjectName(QStringLiteral("languageCombo"));
    language->setAccessibleDescription(QStringLiteral("Language"));
    language->addItem(QStringLiteral("English"), QString::fromLatin1(kLanguageEnglish));
    language->addItem(QStringLiteral("简体中文"), QString::fromLatin1(kLanguageChinese));
    languageRow->addWidget(b.Label(tr("Language:"), language));
    languageRow->addWidget(language, 1);
    right->addLayout(languageRow);
    auto* languageNote = new QLabel(tr("The language changes at the next start."), content_);
    languageNote->setObjectName(QStringLiteral("languageNote"));
    languageNote->setWordWrap(true);
    languageNote->hide();
    right->addWidget(languageNote);
    right->addWidget(b.Button(1075, tr("Open \n Test and Debug Window...")));
    auto* maint = new QHBoxLayout;
    maint->addWidget(b.Button(1001, tr("Reset Device")));
    maint->addWidget(b.Button(1062, tr("Restore factory settings")));
    right->addLayout(maint);
    right->addWidget(b.Button(1127, tr("Move window-->")));
    right->addStretch(1);

    auto* conv = new QHBoxLayout;
    auto* hexDec = Group(tr("HEX<--->DEC"), content_);
    auto* hl = new QVBoxLayout(hexDec);
    auto* dec = b.Edit(1063, tr("Values (DEC):"), kDigits);
    hl->addWidget(b.Label(tr("Values (DEC):"), dec));
    hl->addWidget(dec);
    auto* hex = b.Edit(1064, tr("Values (HEX):"), kReadOnly);
    hl->addWidget(b.Label(tr("Values (HEX):"), hex));
    hl->addWidget(hex);
    conv->addWidget(hexDec);
    auto* textCode = Group(tr("Text machine internal code"), content_);
    auto* tl = new QVBoxLayout(textCode);
    auto* str = b.Edit(1065, tr("Character String:"));
    tl->addWidget(b.Label(tr("Character String:"), str));
    tl->addWidget(str);
    auto* code = b.Edit(1066, tr("Text Code(HEX):"), kReadOnly);
    tl->addWidget(b.Label(tr("Text Code(HEX):"), code));
    tl->addWidget(code);
    conv->addWidget(textCode, 1);
    right->addLayout(conv);
  }

  auto* grid = new QGridLayout(content_);
  grid->addWidget(serial, 0, 0);
  grid->addWidget(sw, 0, 1);
  grid->addWidget(list, 1, 0, 1, 2);
  grid->addWidget(stream, 2, 0, 1, 2);
  grid->addWidget(modbusMaster, 3, 0, 1, 2);
  grid->addLayout(right, 0, 2, 4, 1);
  grid->setColumnStretch(1, 1);

  // Edits limited in length.
  Ctl<QLineEdit>(content_, 1021)->setMaxLength(3);
  Ctl<QLineEdit>(content_, 1102)->setMaxLength(3);

}

}  // namespace dalvo
