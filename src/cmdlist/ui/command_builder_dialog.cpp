/*
 * Builds the "Build..." dialog's four tabbed pages (MIDI, Modbus RTU, text, hex with a check
 * value) and keeps a live preview of the command they describe. The tab switch and every control's
 * change signal run Refresh. Refresh calls Build for the page shown, shows the bytes and their
 * reading, and asks AddCommandToLine whether the command fits the edited line's command area under
 * the given limit and firmware version. The answer is kept in addition_, and the add button is
 * enabled only while it is ok. accept refreshes once more before closing, so resultText matches
 * the controls at that moment.
 */
#include "cmdlist/ui/command_builder_dialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include "cmdlist/command_reading.h"
#include "cmdlist/hex_text.h"
#include "common/ansi_codec.h"

namespace dalvo {
namespace {

// Removes every trailing colon so a form label can serve as an accessible description, e.g.
// "Velocity:" becomes "Velocity". A colon inside the text, as in "Note (C4 = 60, middle C):",
// stays; only the final one goes.
QString Describe(QString label) {
  while (label.endsWith(u':')) label.chop(1);
  return label;
}

// A control with its label in a form: the label names it (buddy) and its
// accessible description is the label's text.
template <class T>
T* AddRow(QFormLayout* form, const QString& label, T* control, const char* name, QLabel** labelOut = nullptr) {
  // Returns the control itself, so a caller can create, register and store it in one expression.
  // labelOut hands back the QLabel when its text must change later, as the MIDI page does for its
  // two data fields.
  control->setObjectName(QLatin1String(name));
  control->setAccessibleDescription(Describe(label));
  auto* l = new QLabel(label);
  l->setBuddy(control);
  form->addRow(l, control);
  if (labelOut) *labelOut = l;
  return control;
}

// The range is set before the value so the value is not clamped by QSpinBox's default 0..99 range;
// e.g. Spin(0, 127, 127) would otherwise end at 99.
QSpinBox* Spin(int from, int to, int value) {
  auto* s = new QSpinBox;
  s->setRange(from, to);
  s->setValue(value);
  return s;
}

// A read-only output field that wraps long error texts and can be selected with the mouse, so
// built bytes can be copied.
QLabel* ValueLabel(const char* name, const QString& description) {
  auto* l = new QLabel;
  l->setObjectName(QLatin1String(name));
  l->setAccessibleDescription(description);
  l->setWordWrap(true);
  l->setTextInteractionFlags(Qt::TextSelectableByMouse);
  return l;
}

// These are the tab indices in the order the constructor adds the pages; Build switches on them,
// so the two orders must stay the same.
enum Page { kMidiPage, kModbusPage, kTextPage, kHexPage };

// Each table is indexed by its combo's current index, so its order must match that combo's
// addItems order. For example, index 1 "06 Write single register" maps to WriteSingleRegister.
// There are four functions, three address forms, four endings and five checks, one per item.
const ModbusFunction kFunctions[] = {ModbusFunction::WriteSingleCoil, ModbusFunction::WriteSingleRegister,
                                     ModbusFunction::WriteMultipleCoils, ModbusFunction::WriteMultipleRegisters};
const ModbusAddressForm kForms[] = {ModbusAddressForm::ManualNumber, ModbusAddressForm::OneBased,
                                    ModbusAddressForm::ProtocolAddress};
const LineEnding kEndings[] = {LineEnding::None, LineEnding::Cr, LineEnding::Lf, LineEnding::CrLf};
const CheckKind kChecks[] = {CheckKind::None, CheckKind::Sum8, CheckKind::TwosComplementSum, CheckKind::Xor,
                             CheckKind::Crc16Modbus};

}  // namespace

CommandBuilderDialog::CommandBuilderDialog(QWidget* parent, QString lineText, int cmdAreaLimit, int firmwareVersion)
    : QDialog(parent), lineText_(std::move(lineText)), limit_(cmdAreaLimit), firmwareVersion_(firmwareVersion) {
  setWindowTitle(tr("Build a command"));
  auto* layout = new QVBoxLayout(this);
  kinds_ = new QTabWidget(this);
  kinds_->setObjectName(QStringLiteral("builderKinds"));
  kinds_->setAccessibleDescription(tr("Kind of command"));
  kinds_->addTab(MidiPage(), tr("MIDI"));
  kinds_->addTab(ModbusPage(), tr("Modbus RTU"));
  kinds_->addTab(TextPage(), tr("Text"));
  kinds_->addTab(HexPage(), tr("Hex + check value"));
  layout->addWidget(kinds_);

  auto* result = new QFormLayout;
  bytes_ = AddRow(result, tr("Bytes:"), ValueLabel("builtBytes", QString()), "builtBytes");
  reading_ = AddRow(result, tr("Reads as:"), ValueLabel("builtReading", QString()), "builtReading");
  fit_ = AddRow(result, tr("Command line:"), ValueLabel("builtFit", QString()), "builtFit");
  layout->addLayout(result);

  auto* buttons = new QDialogButtonBox(this);
  add_ = buttons->addButton(tr("Add to the line"), QDialogButtonBox::AcceptRole);
  add_->setObjectName(QStringLiteral("addCommandButton"));
  add_->setAccessibleName(add_->text());
  QPushButton* cancel = buttons->addButton(tr("Cancel"), QDialogButtonBox::RejectRole);
  cancel->setAccessibleName(cancel->text());
  connect(buttons, &QDialogButtonBox::accepted, this, &CommandBuilderDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);

  // Connected after all four tabs exist so adding them does not run Refresh. The call that follows
  // fills the preview for the initial controls: Note on, channel 1, C4, velocity 127.
  connect(kinds_, &QTabWidget::currentChanged, this, &CommandBuilderDialog::Refresh);
  Refresh();
}

QWidget* CommandBuilderDialog::MidiPage() {
  auto* page = new QWidget;
  auto* form = new QFormLayout(page);
  midiKind_ = AddRow(form, tr("Message:"), new QComboBox, "midiKind");
  midiKind_->addItems({tr("Note on"), tr("Note off"), tr("Control change"), tr("Program change"), tr("All notes off")});
  midiChannel_ = AddRow(form, tr("Channel:"), Spin(1, 16, 1), "midiChannel");
  midiData1_ = AddRow(form, tr("Note (C4 = 60, middle C):"), new QLineEdit(QStringLiteral("C4")), "midiData1",
                      &midiData1Label_);
  midiData2_ = AddRow(form, tr("Velocity:"), Spin(0, 127, 127), "midiData2", &midiData2Label_);

  // The combo index is cast straight to MidiKind, so the item order must follow that enum. The
  // first field is disabled for All notes off. The second is enabled only for the note messages
  // and Control change, so Program change offers one data field.
  connect(midiKind_, &QComboBox::currentIndexChanged, this, [this](int kind) {
    const auto k = static_cast<MidiKind>(kind);
    const bool note = k == MidiKind::NoteOn || k == MidiKind::NoteOff;
    const QString first = note ? tr("Note (C4 = 60, middle C):")
                          : k == MidiKind::ControlChange ? tr("Controller (0-127):")
                                                         : tr("Program (0-127):");
    midiData1Label_->setText(first);
    midiData1_->setAccessibleDescription(Describe(first));
    const QString second = note ? tr("Velocity:") : tr("Value:");
    midiData2Label_->setText(second);
    midiData2_->setAccessibleDescription(Describe(second));
    midiData1_->setEnabled(k != MidiKind::AllNotesOff);
    midiData2_->setEnabled(note || k == MidiKind::ControlChange);
    Refresh();
  });
  connect(midiChannel_, &QSpinBox::valueChanged, this, &CommandBuilderDialog::Refresh);
  connect(midiData1_, &QLineEdit::textChanged, this, &CommandBuilderDialog::Refresh);
  connect(midiData2_, &QSpinBox::valueChanged, this, &CommandBuilderDialog::Refresh);
  return page;
}

QWidget* CommandBuilderDialog::ModbusPage() {
  auto* page = new QWidget;
  auto* form = new QFormLayout(page);
  modbusSlave_ = AddRow(form, tr("Slave address:"), Spin(1, 247, 1), "modbusSlave");
  modbusFunction_ = AddRow(form, tr("Function:"), new QComboBox, "modbusFunction");
  modbusFunction_->addItems({tr("05 Write single coil"), tr("06 Write single register"),
                             tr("0F Write multiple coils"), tr("10 Write multiple registers")});
  // The function starts on 06 Write single register; after the next combo is filled, its address
  // form starts on numbers counted from 1.
  modbusFunction_->setCurrentIndex(1);
  modbusForm_ = AddRow(form, tr("Address given as:"), new QComboBox, "modbusAddressForm");
  modbusForm_->addItems({tr("Number in the device manual (4xxxx / 0xxxx)"), tr("Number counted from 1"),
                         tr("Protocol address (counted from 0)")});
  modbusForm_->setCurrentIndex(1);
  modbusAddress_ = AddRow(form, tr("Coil or register:"), new QLineEdit(QStringLiteral("1")), "modbusAddress");
  // Filled by Refresh from the address and form, independently of the values, so it updates even
  // while the values are wrong.
  modbusProtocolAddress_ =
      AddRow(form, tr("Protocol address:"), ValueLabel("modbusProtocolAddress", QString()), "modbusProtocolAddress");
  modbusValues_ = AddRow(form, tr("Value(s):"), new QLineEdit(QStringLiteral("0")), "modbusValues");
  modbusValues_->setToolTip(tr("Registers: 0 to 65535 or 0x0000 to 0xFFFF; coils: 1 or 0 (ON or OFF). "
                               "Several values separated by blanks or commas."));
  // Any change of function, address form, address text or values rebuilds the preview.
  for (QComboBox* c : {modbusFunction_, modbusForm_})
    connect(c, &QComboBox::currentIndexChanged, this, &CommandBuilderDialog::Refresh);
  for (QLineEdit* e : {modbusAddress_, modbusValues_})
    connect(e, &QLineEdit::textChanged, this, &CommandBuilderDialog::Refresh);
  connect(modbusSlave_, &QSpinBox::valueChanged, this, &CommandBuilderDialog::Refresh);
  return page;
}

QWidget* CommandBuilderDialog::TextPage() {
  auto* page = new QWidget;
  auto* form = new QFormLayout(page);
  text_ = AddRow(form, tr("Text (\\r \\n \\t \\\\ \\xHH):"), new QLineEdit, "textText");
  textEnding_ = AddRow(form, tr("Line ending:"), new QComboBox, "textEnding");
  textEnding_->addItems({tr("None", "line ending"), QStringLiteral("CR"), QStringLiteral("LF"), QStringLiteral("CR LF")});
  // The text page starts with a CR line ending.
  textEnding_->setCurrentIndex(1);
  form->addRow(new QLabel(tr("Code page: %1 (as the text-code converter)").arg(AnsiCodePageName())));
  connect(text_, &QLineEdit::textChanged, this, &CommandBuilderDialog::Refresh);
  connect(textEnding_, &QComboBox::currentIndexChanged, this, &CommandBuilderDialog::Refresh);
  return page;
}

QWidget* CommandBuilderDialog::HexPage() {
  auto* page = new QWidget;
  auto* form = new QFormLayout(page);
  hexBytes_ = AddRow(form, tr("Bytes (hex):"), new QLineEdit, "hexBytes");
  hexCheck_ = AddRow(form, tr("Check value:"), new QComboBox, "hexCheck");
  hexCheck_->addItems({tr("None", "check value"), tr("8-bit sum"), tr("Two's-complement sum"), tr("XOR"),
                       tr("CRC-16/MODBUS (low byte first)")});
  // The hex page starts with the 8-bit sum check.
  hexCheck_->setCurrentIndex(1);
  connect(hexBytes_, &QLineEdit::textChanged, this, &CommandBuilderDialog::Refresh);
  connect(hexCheck_, &QComboBox::currentIndexChanged, this, &CommandBuilderDialog::Refresh);
  return page;
}

// For the note messages, MidiNoteFromText reads a name or number, and a negative result means "not
// a note". For the other kinds the text must be a base-10 integer from 0 to 127; anything else is
// forced to -1 so it takes the same error path. For example, "128" as a controller parses to 128,
// exceeds 127, becomes -1 and yields "not a number from 0 to 127". All notes off skips the check
// and passes 0.
BuiltCommand CommandBuilderDialog::BuildMidiCommand() const {
  const auto kind = static_cast<MidiKind>(midiKind_->currentIndex());
  int data1 = 0;
  if (kind != MidiKind::AllNotesOff) {
    const QString text = midiData1_->text().trimmed();
    const bool note = kind == MidiKind::NoteOn || kind == MidiKind::NoteOff;
    bool number = false;
    data1 = note ? MidiNoteFromText(text) : text.toInt(&number, 10);
    if (!note && (!number || data1 < 0 || data1 > 127)) data1 = -1;
    if (data1 < 0) {
      BuiltCommand error;
      error.error = note ? tr("\"%1\" is not a note: a name (C4 = 60, middle C; C#4, Db4) or a number 0 to 127.")
                               .arg(text)
                         : tr("\"%1\" is not a number from 0 to 127.").arg(text);
      return error;
    }
  }
  return BuildMidi(kind, midiChannel_->value(), data1, midiData2_->value());
}

BuiltCommand CommandBuilderDialog::BuildModbusCommand() const {
  const ModbusFunction function = kFunctions[modbusFunction_->currentIndex()];
  const ModbusAddress address =
      ModbusProtocolAddress(modbusAddress_->text(), kForms[modbusForm_->currentIndex()], function);
  const ModbusValues values = ParseModbusValues(modbusValues_->text(), function);
  BuiltCommand out;
  // The address is checked first, so when both address and values are wrong only the address error
  // is shown. BuildModbusWrite runs only when both are ok.
  if (!address.ok()) out.error = address.error;
  else if (!values.ok()) out.error = values.error;
  else out = BuildModbusWrite(modbusSlave_->value(), function, address.address, values.values);
  return out;
}

BuiltCommand CommandBuilderDialog::Build() const {
  switch (kinds_->currentIndex()) {
    case kMidiPage:
      return BuildMidiCommand();
    case kModbusPage:
      return BuildModbusCommand();
    case kTextPage:
      return BuildTextCommand(text_->text(), kEndings[textEnding_->currentIndex()]);
    // Covers kHexPage, the last tab.
    default:
      return BuildHexWithCheck(hexBytes_->text(), kChecks[hexCheck_->currentIndex()]);
  }
}

void CommandBuilderDialog::accept() {
  // Rebuilt here so the decision rests on the controls as they are now. A command that cannot be
  // built or does not fit leaves the dialog open, with fit_ showing why.
  Refresh();
  if (addition_.ok()) QDialog::accept();
}

void CommandBuilderDialog::Refresh() {
  if (!add_) return;   // still being built
  // The protocol address beside the number the user gives (what is wrong with
  // the number is said below, with the command).
  const ModbusAddress address = ModbusProtocolAddress(
      modbusAddress_->text(), kForms[modbusForm_->currentIndex()], kFunctions[modbusFunction_->currentIndex()]);
  // Shows decimal plus four upper-case hex digits, e.g. 1000 becomes "1000 (0x03E8)", or "-" when
  // the number cannot be turned into a protocol address.
  modbusProtocolAddress_->setText(address.ok()
                                      ? QStringLiteral("%1 (0x%2)").arg(address.address).arg(
                                            QStringLiteral("%1").arg(address.address, 4, 16, QLatin1Char('0')).toUpper())
                                      : QStringLiteral("-"));

  const BuiltCommand command = Build();
  // Cleared first so a failed build leaves nothing that accept or resultText could use.
  addition_ = LineAddition{};
  if (!command.ok()) {
    bytes_->clear();
    reading_->clear();
    fit_->setText(command.error);
    add_->setEnabled(false);
    return;
  }
  bytes_->setText(FormatHexBytes(command.bytes.data(), static_cast<int>(command.bytes.size())).trimmed());
  reading_->setText(ReadCommandBytes(command.bytes));
  // lineText_ is never changed by the dialog, so each refresh adds the command to the line as it
  // was when the dialog opened, not to an earlier preview.
  addition_ = AddCommandToLine(lineText_, command.bytes, limit_, firmwareVersion_);
  fit_->setText(addition_.ok() ? tr("%1 bytes; the line then uses %2 of its %3 command-area bytes.")
                                     .arg(addition_.commandBytes)
                                     .arg(addition_.areaUsed)
                                     .arg(addition_.areaLimit)
                               : addition_.error);
  add_->setEnabled(addition_.ok());
}

}  // namespace dalvo
