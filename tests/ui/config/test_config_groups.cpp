// The settings groups of the main window against the in-process virtual device:
// write then read, read failures, refused writes, and the rules of the fields.
#include <QCheckBox>
#include <QTest>
#include <cstring>

#include "config/dmx_to_uart.h"
#include "config_rig.h"
#include "device/device_worker.h"
#include "support/test_window.h"

using namespace dalvo;
using dalvo::test::ConfigRig;

namespace {

// Builds a byte vector from int literals so expected payloads can be written as plain numbers;
// each value is cut to its low 8 bits by the cast, so the tables must stay within 0..255.
std::vector<uint8_t> Bytes(std::initializer_list<int> v) {
  std::vector<uint8_t> out;
  for (int b : v) out.push_back(static_cast<uint8_t>(b));
  return out;
}

// Payload of the frames with code the device received.
std::vector<std::vector<uint8_t>> Sent(const vdev::VirtualDevice& d, uint8_t code) {
  // Collects the payload of every frame with this code that the device received, in order.
  // ConfigRig clears the device's received list after start-up, so the result holds only what the
  // test itself caused.
  std::vector<std::vector<uint8_t>> out;
  // Report byte 2 is the payload length and the payload starts at byte 3, so each entry is exactly
  // the bytes the window sent after the header.
  for (const Report& r : d.receivedWithCode(code)) out.emplace_back(r.begin() + 3, r.begin() + 3 + r[2]);
  return out;
}

// One settings group as the tests drive it: the ids of its write and read buttons, the frame codes
// those buttons send, and the status text a failed read starts with.
struct Group {
  const char* name;
  int writeButton, readButton;
  uint8_t writeCode, readCode;
  const char* failText;
};
// Indexed 0..3 in the same order as kFilledEdits and kFilledCombos, so a group number taken from
// test data picks its row from all three tables.
const Group kGroups[] = {
    {"serial", 1053, 1059, CMD_WRITE_SERIAL, CMD_READ_SERIAL, "Failed to read serial port parameters!"},
    {"switch", 1058, 1060, CMD_WRITE_SWITCH, CMD_READ_SWITCH, "Failed to read switch parameters!"},
    {"stream", 1055, 1061, CMD_SET_DMX_TO_UART, CMD_GET_DMX_TO_UART,
     "Failed to read DMX to serial stream parameters!"},
    {"modbus", 1115, 1126, CMD_WRITE_MODBUS_MASTER, CMD_READ_MODBUS_MASTER,
     "Failed to read Modbus RTU master mode parameters！"},
};

// The controls each group's read fills, to see that a failed read leaves them.
const std::vector<int> kFilledEdits[] = {{1021, 1102, 1045, 1119}, {}, {1033, 1016, 1014}, {1121, 1122, 1123, 1125}};
// The switch group has no edits, so its kFilledEdits row is empty and only its combos are checked
// after a failed read.
const std::vector<int> kFilledCombos[] = {
    {1020, 1022, 1043, 1044, 1103}, {1046, 1030, 1031, 1109, 1110, 1047, 1036, 1038, 1039}, {1034, 1040, 1049, 1041}, {1124}};

// The number edits of the groups: where their value sits in the written record.
struct NumberField {
  // Row label used to name the data rows of numberFieldsAtTheirLimits.
  const char* name;
  int edit;
  // Button whose click validates the field and sends the write frame with code writeCode.
  int writeButton;
  uint8_t writeCode;
  // Offset within the record, which starts one byte into the payload; the check adds 1 for that
  // leading byte.
  int recordOffset;   // the value is stored low byte first
  int width;          // bytes
};
// Used by numberFieldsAtTheirLimits by index: 0 and 1 are the three-character address fields, 2
// and 6..9 refuse with a message, 3 is the refresh rate, 4 the stream total and 5 the stream
// interval.
const NumberField kNumberFields[] = {
    {"rs485 address", 1021, 1053, CMD_WRITE_SERIAL, 12, 1},
    {"dmx address", 1102, 1053, CMD_WRITE_SERIAL, 2, 2},
    {"base address", 1045, 1053, CMD_WRITE_SERIAL, 10, 2},
    {"refresh rate", 1119, 1053, CMD_WRITE_SERIAL, 13, 1},
    {"stream total", 1016, 1055, CMD_SET_DMX_TO_UART, 13, 2},
    {"stream interval", 1014, 1055, CMD_SET_DMX_TO_UART, 18, 2},
    {"slave address", 1121, 1115, CMD_WRITE_MODBUS_MASTER, 0, 1},
    {"start register", 1122, 1115, CMD_WRITE_MODBUS_MASTER, 1, 2},
    {"register count", 1123, 1115, CMD_WRITE_MODBUS_MASTER, 3, 1},
    {"modbus interval", 1125, 1115, CMD_WRITE_MODBUS_MASTER, 5, 2},
};

}  // namespace

// Each slot builds its own rig or window, so no device state, dialog record or sent frame carries
// over from one test to the next.
class ConfigGroupsTest : public QObject {
  Q_OBJECT

 private slots:
  // ---------------------------------------------------------------- start-up
  // The window's start-up ends with the settings read, done by the window's own
  // serial settings controller.
  void startupShowsTheDeviceSerialSettings() {
    // The device state is set before the window exists, so what the controls show can only come
    // from the start-up read.
    auto device = std::make_shared<vdev::VirtualDevice>();
    vdev::StoredState s = device->state();
    s.serial[0] = 0x33;                                        // receives DMX512; switches off
    // The baud rate is stored low byte first: 0x00, 0x4B, 0x00 is 0x004B00, which is 19200, the
    // text the rate combo must show.
    s.serial[4] = 0x00, s.serial[5] = 0x4B, s.serial[6] = 0;   // 19200
    s.serial[12] = 17;
    s.serial[13] = 40;
    // Writes the changed record back, since state() hands out a value that the test edits.
    device->SetState(s);
    test::RecordingDialogs dialogs;
    QTemporaryDir dir;
    auto window = test::StartWindow(vdev::MakeInProcessTransport(device), &dialogs, dir.path());
    CDalvoDlg& dlg = *window;
    QCOMPARE(MustCtl<QPlainTextEdit>(&dlg, 1000)->toPlainText(), QStringLiteral("Successfully read serial port parameters!"));
    QCOMPARE(MustCtl<QComboBox>(&dlg, 1022)->currentText(), QStringLiteral("19200"));
    QCOMPARE(MustCtl<QComboBox>(&dlg, 1020)->currentIndex(), 1);
    QCOMPARE(MustCtl<QLineEdit>(&dlg, 1021)->text(), QStringLiteral("17"));
    QCOMPARE(MustCtl<QLineEdit>(&dlg, 1119)->text(), QStringLiteral("40"));
    // With the switch flag off in the flag byte, the switch box is unchecked and the switch
    // controls are disabled.
    QVERIFY(!MustCtl<QCheckBox>(&dlg, 1072)->isChecked());
    QVERIFY(!MustCtl<QComboBox>(&dlg, 1030)->isEnabled());
    QVERIFY(dialogs.texts().isEmpty());
  }

  void startupWithoutDeviceSaysSo() {
    // Unplugged before the window starts, so the start-up search finds nothing.
    auto device = std::make_shared<vdev::VirtualDevice>();
    device->Unplug();
    test::RecordingDialogs dialogs;
    QTemporaryDir dir;
    auto window = test::StartWindow(vdev::MakeInProcessTransport(device), &dialogs, dir.path());
    CDalvoDlg& dlg = *window;
    // Exactly one message, the not-found one; the read is not attempted after the failed search.
    QCOMPARE(dialogs.texts(), QStringList{QStringLiteral("USB device not found!")});
    // The controls keep the window's defaults, since nothing was read.
    QCOMPARE(MustCtl<QComboBox>(&dlg, 1022)->currentText(), QStringLiteral("115200"));
    QCOMPARE(MustCtl<QLineEdit>(&dlg, 1057)->text(), QStringLiteral("Ch1-->Ch16"));
  }

  // ---------------------------------------------------------------- all groups
  void readFailuresShowTheirNumberAndChangeNothing_data() {
    // Four groups times six faults gives 24 rows, each named group-fault, with the Err number the
    // status must end with.
    QTest::addColumn<int>("group");
    QTest::addColumn<QString>("fault");
    QTest::addColumn<int>("error");
    for (int g = 0; g < 4; ++g) {
      for (auto [fault, error] : {std::pair{"drop", 5}, {"short", 5}, {"checksum", 4}, {"code", 3}, {"status", 2},
                                  {"length", 1}}) {
        QTest::addRow("%s-%s", kGroups[g].name, fault) << g << QString::fromLatin1(fault) << error;
      }
    }
  }
  void readFailuresShowTheirNumberAndChangeNothing() {
    QFETCH(int, group);
    QFETCH(QString, fault);
    QFETCH(int, error);
    // Each row gets a fresh rig, so a fault armed here affects only the next answer of this row.
    ConfigRig rig;
    // Make the device's records differ from what the window shows.
    vdev::StoredState s = rig.device->state();
    // These values differ from what the window shows after start-up, so a read that wrongly filled
    // the controls would change them and fail the comparisons below.
    s.serial[12] = 77;                      // RS485 address
    s.switches = {1, 5, 6, 1, 7, 8, 1, 9, 10};
    s.dmxToUart[13] = 99;                   // total channels
    s.modbusMaster[0] = 42;
    rig.device->SetState(s);
    // Snapshots only the controls this group's read fills; other groups' controls are not the
    // concern of this row.
    std::vector<QString> editsBefore, combosBefore;
    for (int id : kFilledEdits[group]) editsBefore.push_back(rig.edit(id)->text());
    for (int id : kFilledCombos[group]) combosBefore.push_back(rig.combo(id)->currentText());
    // The serial setting is captured whole so any field a failed read touched shows up in the byte
    // comparison at the end.
    const MySerialSetting serialBefore = rig.dlg->state().serialSetting;

    // Each fault arms the device or the rewriter for exactly one answer, the reply to the read
    // button's request.
    if (fault == "drop") rig.device->DropNext(1);
    if (fault == "short") rig.device->ShortNext(20);
    if (fault == "checksum") rig.device->CorruptNext(1);
    if (fault == "code") rig.device->WrongCodeNext(1);
    if (fault == "status") rig.device->RefuseNext(1);
    // Lowers report byte 4 of the next complete answer by one; RewritingTransport then recomputes
    // the checksum, so the frame is well formed and only its content is wrong, which the window
    // must report as Err=1.
    if (fault == "length") rig.rewriter->RewriteNext([](Report& r) { r[4] = static_cast<uint8_t>(r[4] - 1); });
    rig.click(kGroups[group].readButton);

    // The status is the group's fail text with Err=n appended directly, with no space; the Modbus
    // text ends in a full-width mark and is therefore read as UTF-8.
    QCOMPARE(rig.status(), QString::fromUtf8(kGroups[group].failText) + QStringLiteral("Err=%1").arg(error));
    for (std::size_t i = 0; i < editsBefore.size(); ++i) QCOMPARE(rig.edit(kFilledEdits[group][i])->text(), editsBefore[i]);
    for (std::size_t i = 0; i < combosBefore.size(); ++i)
      QCOMPARE(rig.combo(kFilledCombos[group][i])->currentText(), combosBefore[i]);
    // Compared byte for byte, so any change to the structure counts, not only the fields the
    // controls show.
    QVERIFY(std::memcmp(&serialBefore, &rig.dlg->state().serialSetting, sizeof serialBefore) == 0);
    // A failed read reports only in the status field; no dialog is raised.
    QVERIFY(rig.dialogs.texts().isEmpty());
  }

  void refusedWriteLeavesTheStatusField_data() {
    QTest::addColumn<int>("group");
    // Only the first three groups; the Modbus write does change the status on failure, which
    // modbusWriteAnswers covers.
    for (int g = 0; g < 3; ++g) QTest::addRow("%s", kGroups[g].name) << g;
  }
  void refusedWriteLeavesTheStatusField() {
    QFETCH(int, group);
    ConfigRig rig;
    // Sets a marker text the window would not write itself, so any status update by a failed write
    // is seen.
    rig.setStatus(QStringLiteral("before"));
    // Refused, dropped and corrupted answers in turn, all on the same rig and button.
    for (auto fault : {0, 1, 2}) {
      if (fault == 0) rig.device->RefuseNext(1);
      if (fault == 1) rig.device->DropNext(1);
      if (fault == 2) rig.device->CorruptNext(1);
      rig.click(kGroups[group].writeButton);
      QCOMPARE(rig.status(), QStringLiteral("before"));
    }
    // Three clicks put three write frames on the device: one frame per click, with no second
    // attempt after a failure.
    QCOMPARE(Sent(*rig.device, kGroups[group].writeCode).size(), std::size_t{3});
  }

  void noDeviceOrBusyRefusesEveryButton() {
    // Built without a device: the transport has no rewriter and the device is unplugged before
    // start-up.
    ConfigRig none(false);
    for (const Group& g : kGroups) {
      // Both buttons of every group must show the not-found message; dialogs are cleared first so
      // each click is judged alone.
      for (int id : {g.writeButton, g.readButton}) {
        none.dialogs.clear();
        none.click(id);
        QCOMPARE(none.dialogs.texts(), QStringList{QStringLiteral("USB device not found!")});
      }
    }
    ConfigRig busy;
    // A running output job makes the window busy; only the read buttons are checked here.
    busy.dlg->worker().SetRunState(kRunLiveOutput);
    for (const Group& g : kGroups) {
      busy.dialogs.clear();
      busy.click(g.readButton);
      QCOMPARE(busy.dialogs.texts(), QStringList{QStringLiteral("Running...!!! Operation not allowed!!!")});
    }
    // Back to idle before the last check and before the rig goes away.
    busy.dlg->worker().SetRunState(kRunIdle);
    // No read frame reached the device, so the busy refusal happens before anything is sent; the
    // received list was cleared at rig start-up.
    QVERIFY(busy.device->receivedWithCode(CMD_READ_SERIAL).empty());
  }

  // ---------------------------------------------------------------- serial
  void serialWriteThenReadGivesBackTheControls() {
    ConfigRig rig;
    vdev::StoredState s = rig.device->state();
    // Fills the reserved record bytes 14..27 with distinct values, so the write can be checked to
    // pass them through unchanged from the last read.
    for (int i = 14; i < 28; ++i) s.serial[i] = static_cast<uint8_t>(0xB0 + i);   // reserved bytes
    rig.device->SetState(s);
    // This read loads the reserved bytes into the window before the write below.
    rig.click(1059);
    QCOMPARE(rig.status(), QStringLiteral("Successfully read serial port parameters!"));

    rig.combo(1020)->setCurrentIndex(1);
    rig.combo(1022)->setCurrentIndex(2);   // 9600
    rig.combo(1043)->setCurrentIndex(2);
    rig.combo(1044)->setCurrentIndex(1);
    rig.combo(1103)->setCurrentIndex(3);
    rig.edit(1045)->setText(QStringLiteral("4660"));
    rig.edit(1021)->setText(QStringLiteral("200"));
    rig.edit(1102)->setText(QStringLiteral("300"));
    rig.edit(1119)->setText(QStringLiteral("25"));
    MustCtl<QCheckBox>(rig.w(), 1071)->setChecked(false);
    MustCtl<QCheckBox>(rig.w(), 1073)->setChecked(false);
    rig.click(1053);
    QCOMPARE(rig.status(), QStringLiteral("Successfully set serial port parameters!"));
    const auto sent = Sent(*rig.device, CMD_WRITE_SERIAL);
    QCOMPARE(sent.size(), std::size_t{1});
    // The record follows the one leading byte: the DMX address 300 is sent as 0x2B 0x01, that is
    // 299, one less than shown; 9600 is 0x80 0x25 0 0; the base address 4660 is 0x34 0x12, low
    // byte first; then 200 and 25.
    auto expected = Bytes({28, 0x0F, 3, 0x2B, 0x01, 0x80, 0x25, 0, 0, 1, 2, 0x34, 0x12, 200, 25});
    // The reserved bytes come back exactly as the device held them.
    for (int i = 14; i < 28; ++i) expected.push_back(static_cast<uint8_t>(0xB0 + i));
    QCOMPARE(sent[0], expected);
    // The window's flag state follows the written check boxes at once, not only after a read.
    QCOMPARE(rig.dlg->state().serialFlags.load(), uint8_t{0x0F});

    // Scramble the window, read back.
    rig.combo(1020)->setCurrentIndex(0);
    rig.combo(1022)->setCurrentIndex(7);
    rig.combo(1043)->setCurrentIndex(0);
    rig.combo(1044)->setCurrentIndex(0);
    rig.combo(1103)->setCurrentIndex(0);
    for (int id : {1045, 1021, 1102, 1119}) rig.edit(id)->setText(QStringLiteral("5"));
    // All four boxes checked; the read must clear 1071 and 1073 again.
    for (int id : {1070, 1071, 1072, 1073}) MustCtl<QCheckBox>(rig.w(), id)->setChecked(true);
    rig.click(1059);
    QCOMPARE(rig.status(), QStringLiteral("Successfully read serial port parameters!"));
    QCOMPARE(rig.combo(1020)->currentIndex(), 1);
    QCOMPARE(rig.combo(1022)->currentText(), QStringLiteral("9600"));
    QCOMPARE(rig.combo(1043)->currentIndex(), 2);
    QCOMPARE(rig.combo(1044)->currentIndex(), 1);
    QCOMPARE(rig.combo(1103)->currentIndex(), 3);
    QCOMPARE(rig.edit(1045)->text(), QStringLiteral("4660"));
    QCOMPARE(rig.edit(1021)->text(), QStringLiteral("200"));
    QCOMPARE(rig.edit(1102)->text(), QStringLiteral("300"));
    QCOMPARE(rig.edit(1119)->text(), QStringLiteral("25"));
    QVERIFY(!MustCtl<QCheckBox>(rig.w(), 1071)->isChecked());
    QVERIFY(!MustCtl<QCheckBox>(rig.w(), 1073)->isChecked());
    QVERIFY(MustCtl<QCheckBox>(rig.w(), 1070)->isChecked());
    // Master mode off: the byte-stream group is switched off with it.
    QVERIFY(!rig.combo(1040)->isEnabled());
    // The Modbus combo is enabled again by the read, as its box 1070 is checked.
    QVERIFY(rig.combo(1124)->isEnabled());
  }

  void serialReadCorrectionsEndWithError6() {
    ConfigRig rig;
    vdev::StoredState s = rig.device->state();
    // Each value here is one the read cannot show as stored, so each needs a correction.
    s.serial[12] = 0;               // RS485 address 0
    s.serial[2] = 0x00;             // DMX address index 512
    s.serial[3] = 0x02;
    s.serial[4] = 0x41;             // a baud rate not in the list (0x00000041 = 65)
    s.serial[5] = s.serial[6] = s.serial[7] = 0;
    s.serial[9] = 5;                // stop bits index the list does not have
    rig.device->SetState(s);
    rig.combo(1022)->setCurrentIndex(4);
    rig.combo(1043)->setCurrentIndex(1);
    rig.click(1059);
    // The corrected values are still applied, but the status reports Err=6 to say that corrections
    // were made.
    QCOMPARE(rig.status(), QStringLiteral("Failed to read serial port parameters!Err=6"));
    QCOMPARE(rig.edit(1021)->text(), QStringLiteral("1"));
    // The stored index 512 is out of range: the field shows 1 and the setting stores 0, one less
    // than shown.
    QCOMPARE(rig.edit(1102)->text(), QStringLiteral("1"));
    QCOMPARE(rig.combo(1022)->currentIndex(), 4);   // kept
    // An unknown stop-bits index falls back to the first entry.
    QCOMPARE(rig.combo(1043)->currentIndex(), 0);
    const MySerialSetting now = rig.dlg->state().serialSetting;
    QCOMPARE(now.rs485Address, uint8_t{1});
    QCOMPARE(uint16_t{now.dmxAddress}, uint16_t{0});
    QCOMPARE(now.stopBits, uint8_t{0});
  }

  void serialReadWithSwitchesOffKeepsScenesOn() {
    ConfigRig rig;
    vdev::StoredState s = rig.device->state();
    // Only the DMX512 flag is on.
    s.serial[0] = 0x02;   // DMX512 on, everything else off
    rig.device->SetState(s);
    rig.click(1059);
    QCOMPARE(rig.status(), QStringLiteral("Successfully read serial port parameters!"));
    for (int id : {1046, 1030, 1031, 1047, 1036, 1037, 1048, 1038, 1039, 1058, 1060})
      QVERIFY2(!MustCtl<QWidget>(rig.w(), id)->isEnabled(), qPrintable(QString::number(id)));
    // The scene combos 1109..1114 stay usable even though the switch group is off.
    for (int id = 1109; id <= 1114; ++id) QVERIFY(rig.combo(id)->isEnabled());
    // With their flags off, the Modbus and byte-stream controls and buttons are disabled too.
    for (int id : {1045, 1121, 1115, 1126, 1033, 1051, 1055}) QVERIFY(!MustCtl<QWidget>(rig.w(), id)->isEnabled());
  }

  void checkBoxesSwitchTheirGroups() {
    ConfigRig rig;
    // Each box with every control it enables or disables.
    const struct {
      int box;
      std::vector<int> controls;
    } cases[] = {
        {1070, {1045, 1121, 1122, 1123, 1124, 1125, 1115, 1126}},
        {1072, {1046, 1030, 1031, 1047, 1036, 1037, 1048, 1038, 1039, 1058, 1060, 1109, 1114}},
        {1073, {1033, 1034, 1016, 1040, 1049, 1041, 1014, 1055, 1061, 1051, 1050}},
    };
    for (const auto& c : cases) {
      auto* box = MustCtl<QCheckBox>(rig.w(), c.box);
      // The boxes start checked after start-up: the first click must uncheck and disable, the
      // second check and enable again.
      for (bool on : {false, true}) {
        box->click();
        QCOMPARE(box->isChecked(), on);
        for (int id : c.controls)
          QVERIFY2(MustCtl<QWidget>(rig.w(), id)->isEnabled() == on, qPrintable(QStringLiteral("%1/%2").arg(c.box).arg(id)));
      }
    }
    // Toggling the boxes writes nothing to the device; they only change the window.
    QVERIFY(rig.device->received().empty() || rig.device->receivedWithCode(CMD_WRITE_SERIAL).empty());
  }

  void refreshRateIsBroughtInRangeOnWrite_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("sent");
    QTest::addColumn<bool>("message");
    // Empty and out-of-range texts become 43 with the range message; 12 and 43 are the limits and
    // pass unchanged.
    QTest::newRow("empty") << "" << 43 << true;
    QTest::newRow("5") << "5" << 43 << true;
    QTest::newRow("60") << "60" << 43 << true;
    QTest::newRow("12") << "12" << 12 << false;
    QTest::newRow("43") << "43" << 43 << false;
  }
  void refreshRateIsBroughtInRangeOnWrite() {
    QFETCH(QString, text);
    QFETCH(int, sent);
    QFETCH(bool, message);
    ConfigRig rig;
    // The text is set without further checks; the rule runs only when write is clicked.
    rig.edit(1119)->setText(text);
    rig.click(1053);
    QCOMPARE(rig.dialogs.texts(), message ? QStringList{QStringLiteral("DMX refresh rate range:12~43Hz")} : QStringList{});
    QCOMPARE(rig.edit(1119)->text(), message ? QStringLiteral("43") : text);
    const auto frames = Sent(*rig.device, CMD_WRITE_SERIAL);
    QCOMPARE(frames.size(), std::size_t{1});
    // Payload byte 14 is the refresh rate: record offset 13 plus the one leading byte.
    QCOMPARE(int(frames[0][14]), sent);
  }

  void baseAddressOutsideSixteenBitsIsRefused_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("refused");
    // Past 16 bits, a non-number and an empty text are all refused; 0 and 65535 pass.
    QTest::newRow("65536") << "65536" << true;
    QTest::newRow("not a number") << "12ab" << true;
    QTest::newRow("empty") << "" << true;
    QTest::newRow("65535") << "65535" << false;
    QTest::newRow("0") << "0" << false;
  }
  void baseAddressOutsideSixteenBitsIsRefused() {
    QFETCH(QString, text);
    QFETCH(bool, refused);
    ConfigRig rig;
    // An in-range refresh rate keeps that field's own message out of the dialog record, so only
    // the base address rule can speak.
    rig.edit(1119)->setText(QStringLiteral("30"));
    rig.edit(1045)->setText(text);
    rig.click(1053);
    QCOMPARE(rig.dialogs.texts(), refused ? QStringList{SerialSettingsUi::BaseAddressRangeText()} : QStringList{});
    // A refused base address stops the write before any frame is sent.
    QCOMPARE(Sent(*rig.device, CMD_WRITE_SERIAL).size(), std::size_t{refused ? 0u : 1u});
  }

  void addressFieldsKeepThemselvesInRange_data() {
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("stored");
    // rs485 accepts 1..254 and turns anything else into 1; the DMX field shows the number typed
    // and stores one less, so 512 stores 511 and 513 becomes shown 1, stored 0.
    QTest::newRow("rs485 200") << 1021 << "200" << "200" << 200;
    QTest::newRow("rs485 254") << 1021 << "254" << "254" << 254;
    QTest::newRow("rs485 255") << 1021 << "255" << "1" << 1;
    QTest::newRow("rs485 0") << 1021 << "0" << "1" << 1;
    QTest::newRow("dmx 512") << 1102 << "512" << "512" << 511;
    QTest::newRow("dmx 513") << 1102 << "513" << "1" << 0;
    QTest::newRow("dmx 7") << 1102 << "7" << "7" << 6;
  }
  void addressFieldsKeepThemselvesInRange() {
    QFETCH(int, id);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(int, stored);
    ConfigRig rig;
    QLineEdit* e = rig.edit(id);
    // Selecting everything first makes the typed keys replace the whole text.
    e->selectAll();
    // Backspace on a full selection empties the field, which the field refills with 1 at once.
    QTest::keyClick(e, Qt::Key_Backspace);   // an empty field becomes "1" at once
    QCOMPARE(e->text(), QStringLiteral("1"));
    e->selectAll();
    // Typed as key clicks, so the field's own edit handlers run on each character, unlike setText
    // elsewhere.
    QTest::keyClicks(e, typed);
    QCOMPARE(e->text(), shown);
    // The setting is updated as the text changes, without a write.
    const MySerialSetting s = rig.dlg->state().serialSetting;
    QCOMPARE(id == 1021 ? int(s.rs485Address) : int(s.dmxAddress), stored);
  }

  // Every number edit of the groups with the texts at and past its limit, and
  // texts past 32 bits: a long number never wraps back into the range. The
  // byte-stream total and interval are 16-bit numbers that wrap at 65536.
  void numberFieldsAtTheirLimits_data() {
    // The table index into kNumberFields, used both for the row name and the check.
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");   // empty: none
    QTest::addColumn<int>("sent");          // -1: nothing sent
    QTest::addColumn<QString>("shown");     // null: the text as set
    // 2^31, 2^32, 2^32+1 and 2^64 as texts, to show that no number past 32 or 64 bits wraps back
    // into a valid range.
    const QString p31 = QStringLiteral("2147483648"), p32 = QStringLiteral("4294967296"),
                  p32plus1 = QStringLiteral("4294967297"), digits20 = QStringLiteral("18446744073709551616");
    // Row names combine the field's name and the text, for example "rs485 address 255".
    const auto add = [](int field, const QString& text, const QString& message, int sent, const QString& shown) {
      QTest::addRow("%s %s", kNumberFields[field].name, qPrintable(text)) << field << text << message << sent << shown;
    };
    // Over the limit: every text past the limit, and 2^32 + the limit.
    const auto past = [&](int limit) {
      return QStringList{QString::number(limit + 1), p31, p32, p32plus1, QString::number(4294967296LL + limit),
                         digits20};
    };
    // A null QString, which the test reads as: the field keeps the text as set.
    const QString none;
    // The address fields hold 3 characters: a longer text is cut first.
    add(0, "254", none, 254, none);
    add(0, "255", none, 1, "1");
    // 2147483648 is cut to its first three characters, 214, which is a valid rs485 address and is
    // stored and sent as such.
    add(0, p31, none, 214, "214");
    // 4294967297 is cut to 429, past 254, so it becomes 1.
    add(0, p32plus1, none, 1, "1");
    add(0, digits20, none, 184, "184");
    add(1, "512", none, 511, none);
    add(1, "513", none, 0, "1");
    // The DMX field keeps 214 on screen and stores 213, one less, as with every DMX address.
    add(1, p31, none, 213, "214");
    // Cut to 429, which is within 512, so 429 is shown and 428 sent.
    add(1, p32plus1, none, 428, "429");
    add(1, digits20, none, 183, "184");
    // Refused with a message, nothing sent.
    const struct {
      int field, limit;
      QString message;
    } refused[] = {
        {2, 65535, SerialSettingsUi::BaseAddressRangeText()},
        {6, 255, QStringLiteral("The Slave of address is too large！")},
        {7, 65535, QStringLiteral("The start register is too large！")},
        {8, 123, QStringLiteral("The number of registers shall not exceed 123.")},
        {9, 65535, ModbusMasterUi::IntervalRangeText()},
    };
    // At its limit the value is sent unchanged; every text past it shows the field's message and
    // sends nothing.
    for (const auto& r : refused) {
      add(r.field, QString::number(r.limit), none, r.limit, none);
      for (const QString& t : past(r.limit)) add(r.field, t, r.message, -1, none);
    }
    // The refresh rate is corrected to 43 with its message, and sent.
    const QString refresh = QStringLiteral("DMX refresh rate range:12~43Hz");
    add(3, "43", none, 43, none);
    // Every text past 43 is replaced by 43 in the field, with the message, and 43 is sent.
    for (const QString& t : past(43)) add(3, t, refresh, 43, "43");
    // The total is brought down to what fits from channel 1.
    add(4, "512", none, 512, none);
    // With the start at channel 1, any total past 512 is shown and sent as 512, without a message.
    for (const QString& t : past(512)) add(4, t, none, 512, "512");
    // 65537 wraps at 65536 to 1, which is in range, so it is sent as 1 with no message.
    add(4, "65537", none, 1, none);
    // The interval shows its message and is sent as its 16-bit number.
    const QString interval = QStringLiteral("The interval between sending commands must be within 1ms~10000ms");
    add(5, "10000", none, 10000, none);
    // 10001 shows the message but is still sent as 10001.
    add(5, "10001", interval, 10001, none);
    // mid(1) leaves out 10001, already added; each larger text is sent as 65535 with the message.
    for (const QString& t : past(10000).mid(1)) add(5, t, interval, 65535, none);
    // 75536 wraps to 10000, in range, so no message and 10000 is sent.
    add(5, "75536", none, 10000, none);
  }
  void numberFieldsAtTheirLimits() {
    QFETCH(int, field);
    QFETCH(QString, text);
    QFETCH(QString, message);
    QFETCH(int, sent);
    QFETCH(QString, shown);
    const NumberField& f = kNumberFields[field];
    ConfigRig rig;
    // Unless the refresh rate is under test, it is set to 30 so its own check adds no message.
    if (f.edit != 1119) rig.edit(1119)->setText(QStringLiteral("30"));
    // Cleared after the refresh text so only the click below can add messages.
    rig.dialogs.clear();
    rig.edit(f.edit)->setText(text);
    rig.click(f.writeButton);
    QCOMPARE(rig.dialogs.texts(), message.isEmpty() ? QStringList{} : QStringList{message});
    // The field keeps the text unless the row names the text it must show after the write.
    QCOMPARE(rig.edit(f.edit)->text(), shown.isNull() ? text : shown);
    const auto frames = Sent(*rig.device, f.writeCode);
    QCOMPARE(frames.size(), std::size_t{sent < 0 ? 0u : 1u});
    if (sent < 0) return;
    int value = 0;
    // Rebuilds the value low byte first from the payload; the 1 skips the byte before the record.
    // For the DMX address, offset 2 and width 2, payload bytes 3 and 4 holding 0xFF and 0x01 give
    // 511.
    for (int i = 0; i < f.width; ++i) value |= frames[0].at(std::size_t(1 + f.recordOffset + i)) << (8 * i);
    QCOMPARE(value, sent);
  }

  // ---------------------------------------------------------------- switches
  void switchWriteThenReadGivesBackTheControls() {
    ConfigRig rig;
    // K2: start On, On scene 3, Off scene 6; K3 Off command line 32.
    rig.combo(1047)->setCurrentIndex(1);
    rig.combo(1111)->setCurrentIndex(3);
    rig.combo(1112)->setCurrentIndex(6);
    rig.combo(1036)->setCurrentIndex(20);
    rig.combo(1039)->setCurrentIndex(32);
    rig.click(1058);
    QCOMPARE(rig.status(), QStringLiteral("Setting switch parameters successfully!"));
    // The whole switch record is compared, so every other byte must keep its default.
    QCOMPARE(Sent(*rig.device, CMD_WRITE_SWITCH).at(0), Bytes({3, 0, 1, 0, 0x79, 20, 0, 0, 3, 32}));

    // Every changed combo is reset, along with 1030, so the read must bring each back.
    for (int id : {1047, 1111, 1112, 1036, 1039, 1030}) rig.combo(id)->setCurrentIndex(0);
    rig.click(1060);
    QCOMPARE(rig.status(), QStringLiteral("Read switch parameters successfully!"));
    // 1030 comes back as 1 and 1046 as 0: values from the device's record, not from this test's
    // edits.
    const std::pair<int, int> expected[] = {{1047, 1}, {1111, 3}, {1112, 6}, {1036, 20}, {1039, 32}, {1030, 1}, {1046, 0}};
    for (auto [id, index] : expected) QCOMPARE(rig.combo(id)->currentIndex(), index);
  }

  void switchReadOutOfRangeValues() {
    ConfigRig rig;
    vdev::StoredState s = rig.device->state();
    // Values outside the lists the combos offer, to see which are reset and which kept.
    s.switches = {0xE0, 4, 5, 0x1D, 6, 7, 0x00, 8, 40};   // K1 On scene 7, K2 Off scene 7, K3 Off line 40
    rig.device->SetState(s);
    rig.combo(1109)->setCurrentIndex(2);
    // Set beforehand to show that 1039 keeps this index when the stored line has no entry.
    rig.combo(1039)->setCurrentIndex(9);
    rig.click(1060);
    QCOMPARE(rig.status(), QStringLiteral("Failed to read switch parameters!Err=1"));
    // Unshowable values reset 1046, 1109 and 1112 to index 0, the others show their bytes, and
    // 1039 stays at 9.
    const std::pair<int, int> expected[] = {{1046, 0}, {1109, 0}, {1030, 4}, {1031, 5}, {1047, 1}, {1112, 0},
                                            {1036, 6}, {1037, 7}, {1038, 8}, {1039, 9}};
    for (auto [id, index] : expected) QVERIFY2(rig.combo(id)->currentIndex() == index, qPrintable(QString::number(id)));
    QCOMPARE(rig.switches->switchSetting().key[2].offCmdLine, uint8_t{40});
  }

  void switchReadOfAnOlderDeviceKeepsTheScenes() {
    vdev::Identity old;
    // A device reporting version 12, whose switch record is read differently: the read succeeds
    // and the scene combos are left as set.
    old.version = 12;
    ConfigRig rig(true, old);
    vdev::StoredState s = rig.device->state();
    s.switches = {1, 2, 0, 0xE1, 3, 0, 0, 4, 0};
    rig.device->SetState(s);
    // Set before the read so the test can see that the read leaves them.
    rig.combo(1109)->setCurrentIndex(5);
    rig.combo(1110)->setCurrentIndex(4);
    rig.click(1060);
    QCOMPARE(rig.status(), QStringLiteral("Read switch parameters successfully!"));
    QCOMPARE(rig.combo(1046)->currentIndex(), 1);
    QCOMPARE(rig.combo(1109)->currentIndex(), 5);
    QCOMPARE(rig.combo(1110)->currentIndex(), 4);
    // The read still sets 1046 to 1 from the first byte.
    QCOMPARE(rig.combo(1047)->currentIndex(), 0);   // 0xE1 is no index of the list: kept
  }

  void sceneBoxShowsTheSceneOnlyInTheOutputDirection() {
    ConfigRig rig;
    // With flags 0x3F, choosing a scene sends nothing; with 0x3E it sends CMD_SHOW_SCENE with the
    // scene number.
    rig.dlg->state().serialFlags = 0x3F;   // device receives DMX512
    rig.choose(1111, 2);
    QVERIFY(rig.device->receivedWithCode(CMD_SHOW_SCENE).empty());
    rig.dlg->state().serialFlags = 0x3E;
    // Index 0 sends nothing and also moves the combo so that choosing 2 again is a real change.
    rig.choose(1111, 0);                   // "Null" sends nothing
    rig.choose(1111, 2);
    QCOMPARE(Sent(*rig.device, CMD_SHOW_SCENE), std::vector<std::vector<uint8_t>>{Bytes({2})});
    // QTRY waits because the device may apply the scene after the frame is recorded.
    QTRY_COMPARE(rig.device->shownScene(), 2);
    rig.dlg->worker().SetRunState(kRunLiveOutput);
    // While the worker runs, choosing a scene shows the busy message and sends nothing.
    rig.choose(1113, 4);
    rig.dlg->worker().SetRunState(kRunIdle);
    QCOMPARE(rig.dialogs.texts(), QStringList{QStringLiteral("Running...!!! Operation not allowed!!!")});
    // Still only the one frame from before.
    QCOMPARE(Sent(*rig.device, CMD_SHOW_SCENE).size(), std::size_t{1});

    ConfigRig none(false);
    // Without a device, choosing a scene sends nothing and raises no dialog.
    none.choose(1109, 3);
    QVERIFY(none.dialogs.texts().isEmpty());
  }

  // ---------------------------------------------------------------- byte stream
  void streamWriteThenReadGivesBackTheControls() {
    ConfigRig rig;
    rig.edit(1033)->setText(QStringLiteral("55 AA"));
    rig.click(1055);
    QCOMPARE(rig.status(), QStringLiteral("Successfully set DMX to serial stream parameters!"));
    // The example: head 55 AA, 1..16, mode 1, start byte 1, auto, 30 ms.
    auto sent = Sent(*rig.device, CMD_SET_DMX_TO_UART).at(0);
    // The stream record is 21 payload bytes; only the head, then the tail from byte 12, are
    // compared below.
    QCOMPARE(sent.size(), std::size_t{21});
    QCOMPARE(std::vector<uint8_t>(sent.begin(), sent.begin() + 4), Bytes({0x14, 0x02, 0x55, 0xAA}));
    QCOMPARE(std::vector<uint8_t>(sent.begin() + 12, sent.end()), Bytes({1, 0, 0x10, 0, 1, 1, 0, 0x1E, 0}));

    rig.edit(1033)->setText(QStringLiteral("01 02 03"));
    // Index 99 is start channel 100.
    rig.choose(1034, 99);
    rig.edit(1016)->setText(QStringLiteral("200"));
    rig.combo(1040)->setCurrentIndex(4);
    rig.combo(1049)->setCurrentIndex(2);
    rig.combo(1041)->setCurrentIndex(2);
    rig.edit(1014)->setText(QStringLiteral("1000"));
    rig.click(1055);
    // Still 21 bytes with a three-byte head.
    QCOMPARE(Sent(*rig.device, CMD_SET_DMX_TO_UART).at(1).size(), std::size_t{21});

    // Everything is reset so the read below has to restore each value.
    rig.edit(1033)->setText(QString());
    rig.choose(1034, 0);
    rig.edit(1016)->setText(QStringLiteral("5"));
    rig.combo(1040)->setCurrentIndex(0);
    rig.combo(1049)->setCurrentIndex(0);
    rig.combo(1041)->setCurrentIndex(0);
    rig.edit(1014)->setText(QStringLiteral("7"));
    rig.click(1061);
    QCOMPARE(rig.status(), QStringLiteral("Read DMX to serial stream parameters successfully!"));
    // Read back with a space after every byte, including the last.
    QCOMPARE(rig.edit(1033)->text(), QStringLiteral("01 02 03 "));
    QCOMPARE(rig.combo(1034)->currentText(), QStringLiteral("100"));
    QCOMPARE(rig.edit(1016)->text(), QStringLiteral("200"));
    // Start 100 with 200 channels runs to channel 299, 100 + 200 - 1.
    QCOMPARE(rig.edit(1057)->text(), QStringLiteral("Ch100-->Ch299"));
    QCOMPARE(rig.combo(1040)->currentIndex(), 4);
    QCOMPARE(rig.combo(1049)->currentIndex(), 2);
    QCOMPARE(rig.combo(1041)->currentIndex(), 2);
    QCOMPARE(rig.edit(1014)->text(), QStringLiteral("1000"));
    QVERIFY(rig.dialogs.texts().isEmpty());
  }

  void streamReadOfARangePastChannel512() {
    ConfigRig rig;
    vdev::StoredState s = rig.device->state();
    // The start is stored low byte first: 0xF4, 0x01 is 0x01F4, which is 500.
    s.dmxToUart[11] = 0xF4;   // start 500
    s.dmxToUart[12] = 0x01;
    s.dmxToUart[13] = 20;     // total 20
    rig.device->SetState(s);
    rig.click(1061);
    // 500 + 20 - 1 passes channel 512, so the read reports Err=1 but still shows the values, with
    // the total cut to 13, the channels 500..512.
    QCOMPARE(rig.status(), QStringLiteral("Failed to read DMX to serial stream parameters!Err=1"));
    QCOMPARE(rig.combo(1034)->currentText(), QStringLiteral("500"));
    QCOMPARE(rig.edit(1016)->text(), QStringLiteral("13"));
    QCOMPARE(rig.edit(1057)->text(), QStringLiteral("Ch500-->Ch512"));
  }

  void channelRangeRules_data() {
    QTest::addColumn<int>("start");
    QTest::addColumn<QString>("total");
    QTest::addColumn<QString>("totalShown");
    QTest::addColumn<QString>("range");
    // Totals are brought down to what fits from the start: from 500 at most 13, from 512 at most
    // 1; a total of 0 becomes 1.
    QTest::newRow("1/16") << 1 << "16" << "16" << "Ch1-->Ch16";
    QTest::newRow("500/20") << 500 << "20" << "13" << "Ch500-->Ch512";
    QTest::newRow("1/0") << 1 << "0" << "1" << "Ch1-->Ch1";
    QTest::newRow("512/512") << 512 << "512" << "1" << "Ch512-->Ch512";
    QTest::newRow("1/512") << 1 << "512" << "512" << "Ch1-->Ch512";
  }
  void channelRangeRules() {
    QFETCH(int, start);
    QFETCH(QString, total);
    QFETCH(QString, totalShown);
    QFETCH(QString, range);
    ConfigRig rig;
    QCOMPARE(rig.edit(1057)->text(), QStringLiteral("Ch1-->Ch16"));   // from start-up
    // Combo index is the start channel minus one.
    rig.choose(1034, start - 1);
    rig.edit(1016)->setText(total);
    // Setting the total runs the rule at once, without a write.
    QCOMPARE(rig.edit(1016)->text(), totalShown);
    QCOMPARE(rig.edit(1057)->text(), range);
    // The other way round: a start chosen after the total.
    rig.choose(1034, 0);
    rig.edit(1016)->setText(total);
    rig.choose(1034, start - 1);
    // A total of 0 has already become 1 before the start is chosen; otherwise choosing the start
    // brings the total to the same value as the first way round.
    QCOMPARE(rig.edit(1016)->text(), total == "0" ? QStringLiteral("1") : totalShown);
    QCOMPARE(rig.edit(1057)->text(), range);
  }

  void syncHeadAndChannelValuesFilters() {
    ConfigRig rig;
    QLineEdit* head = rig.edit(1033);
    head->setFocus();
    // Sixteen hex digits with no spaces are 8 bytes, the most allowed; no message yet.
    QTest::keyClicks(head, QStringLiteral("0102030405060708"));
    QVERIFY(rig.dialogs.texts().isEmpty());
    // A ninth byte begun is refused: the text stays at 8 bytes and the message is shown once.
    QTest::keyClicks(head, QStringLiteral("9"));
    QCOMPARE(head->text(), QStringLiteral("0102030405060708"));
    QCOMPARE(rig.dialogs.texts(), QStringList{QStringLiteral("The synchronization header cannot exceed 8 bytes!!")});

    rig.dialogs.clear();
    const struct {
      int id;
      const char* typed;
      const char* kept;
    } filters[] = {{1033, "55 AA;01", "55 AA"}, {1050, "10 20,30", "10 20"}, {1050, "0x55", "0"}};
    for (const auto& f : filters) {
      rig.edit(f.id)->setText(QString::fromLatin1(f.typed));
      QCOMPARE(rig.edit(f.id)->text(), QString::fromLatin1(f.kept));
      QCOMPARE(rig.edit(f.id)->cursorPosition(), int(std::strlen(f.kept)));
    }
    QVERIFY(rig.dialogs.texts().isEmpty());
  }

  void intervalRule_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("message");
    QTest::newRow("0") << "0" << true;
    QTest::newRow("10001") << "10001" << true;
    QTest::newRow("1") << "1" << false;
    QTest::newRow("10000") << "10000" << false;
  }
  void intervalRule() {
    QFETCH(QString, text);
    QFETCH(bool, message);
    ConfigRig rig;
    // The interval rule runs on the edit itself: the message comes without a write, and the text
    // is left as set.
    rig.edit(1014)->setText(text);
    QCOMPARE(rig.dialogs.texts(),
             message ? QStringList{QStringLiteral("The interval between sending commands must be within 1ms~10000ms")}
                     : QStringList{});
    QCOMPARE(rig.edit(1014)->text(), text);
  }

  void createCommandShowsThePacketAndFillsTheImage() {
    ConfigRig rig;
    rig.edit(1033)->setText(QStringLiteral("55 AA"));
    rig.edit(1016)->setText(QStringLiteral("4"));
    rig.edit(1050)->setText(QStringLiteral("10 20 30 40"));
    // Builds the packet into field 1013 without sending anything to the device.
    rig.click(1051);
    // In the packet the start and total are high byte first: 00 01 for channel 1 and 00 04 for 4
    // channels, unlike the record's low byte first.
    QCOMPARE(rig.edit(1013)->text(), QStringLiteral("55 AA 00 01 00 04 10 20 30 40 5C "));
    rig.combo(1040)->setCurrentIndex(4);
    rig.combo(1049)->setCurrentIndex(2);
    rig.click(1051);
    // With the two combos changed, the packet ends with two check bytes instead of one.
    QCOMPARE(rig.edit(1013)->text(), QStringLiteral("55 AA 00 01 00 04 10 20 30 40 B1 F1 "));

    // Start 510, total 3, five values: three reach channels 510..512.
    rig.choose(1034, 509);
    rig.edit(1016)->setText(QStringLiteral("3"));
    rig.edit(1050)->setText(QStringLiteral("01 02 03 04 05"));
    rig.combo(1040)->setCurrentIndex(0);
    rig.click(1051);
    // Start 510 is 01 FE; only the three values that reach channel 512 are in the packet, 04 and
    // 05 are dropped.
    QCOMPARE(rig.edit(1013)->text(), QStringLiteral("55 AA 01 FE 00 03 01 02 03 "));
    // The image index is the channel minus one: 509 is channel 510 with value 1, 511 is channel
    // 512 with 3, and 508 is left at 0.
    auto& dmx = rig.dlg->state().dmx;
    QCOMPARE(int(dmx[508]), 0);
    QCOMPARE(int(dmx[509]), 1);
    QCOMPARE(int(dmx[511]), 3);
    // Channel 1 still holds 0x10 from the first build; each build writes only its own channels.
    QCOMPARE(int(dmx[0]), 0x10);
    // Creating the command sent no stream write.
    QVERIFY(rig.device->received().empty() || rig.device->receivedWithCode(CMD_SET_DMX_TO_UART).empty());
  }

  void headTooLongForTheRecordIsRefused() {
    ConfigRig rig;
    // 60 bytes: the command reader refuses it as too long (51 at most), so the
    // head's own rule lets it stay in the field; the record cannot carry it.
    QString head;
    for (int i = 0; i < 60; ++i) head += QStringLiteral("11 ");
    rig.edit(1033)->setText(head);
    QCOMPARE(rig.edit(1033)->text(), head);
    rig.dialogs.clear();
    rig.click(1055);
    rig.click(1051);
    // The write and the packet build each refuse with the header message.
    QCOMPARE(rig.dialogs.texts(), (QStringList{QStringLiteral("The synchronization header cannot exceed 8 bytes!!"),
                                               QStringLiteral("The synchronization header cannot exceed 8 bytes!!")}));
    QVERIFY(rig.device->receivedWithCode(CMD_SET_DMX_TO_UART).empty());
    // The packet field stays empty, as no packet was built.
    QVERIFY(rig.edit(1013)->text().isEmpty());
  }

  // ---------------------------------------------------------------- Modbus master
  void modbusWriteThenReadGivesBackTheControls() {
    ConfigRig rig;
    // Count 16 and combo index 1; the other fields keep their start-up values.
    rig.edit(1123)->setText(QStringLiteral("16"));
    rig.combo(1124)->setCurrentIndex(1);
    rig.click(1115);
    QCOMPARE(rig.status(), QStringLiteral("Successfully set Modbus RTU master mode！"));
    // The whole Modbus record is compared, so the untouched fields must still hold their start-up
    // values.
    QCOMPARE(Sent(*rig.device, CMD_WRITE_MODBUS_MASTER).at(0), Bytes({8, 1, 0xE9, 3, 0x10, 1, 0x32, 0, 0}));

    // The largest accepted values, and count 0, which is accepted.
    rig.edit(1121)->setText(QStringLiteral("255"));
    rig.edit(1122)->setText(QStringLiteral("65535"));
    rig.edit(1123)->setText(QStringLiteral("0"));
    rig.combo(1124)->setCurrentIndex(2);
    rig.edit(1125)->setText(QStringLiteral("65535"));
    rig.click(1115);
    // Overwrites every control so the read must restore the written values.
    for (int id : {1121, 1122, 1123, 1125}) rig.edit(id)->setText(QStringLiteral("9"));
    rig.combo(1124)->setCurrentIndex(0);
    rig.click(1126);
    QCOMPARE(rig.status(), QStringLiteral("Read Modbus RTU master mode parameters successfully！"));
    QCOMPARE(rig.edit(1121)->text(), QStringLiteral("255"));
    QCOMPARE(rig.edit(1122)->text(), QStringLiteral("65535"));
    QCOMPARE(rig.edit(1123)->text(), QStringLiteral("0"));
    QCOMPARE(rig.combo(1124)->currentIndex(), 2);
    QCOMPARE(rig.edit(1125)->text(), QStringLiteral("65535"));
  }

  void modbusRangeMessages_data() {
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    const QString slave = QStringLiteral("The Slave of address is too large！");
    const QString start = QStringLiteral("The start register is too large！");
    const QString count = QStringLiteral("The number of registers shall not exceed 123.");
    // Both 256 and -1 give the slave message; 0 and 255 are accepted.
    QTest::newRow("slave 256") << 1121 << "256" << slave;
    QTest::newRow("slave -1") << 1121 << "-1" << slave;
    QTest::newRow("slave 0") << 1121 << "0" << QString();
    QTest::newRow("slave 255") << 1121 << "255" << QString();
    QTest::newRow("start 65536") << 1122 << "65536" << start;
    QTest::newRow("start 65535") << 1122 << "65535" << QString();
    QTest::newRow("count 124") << 1123 << "124" << count;
    QTest::newRow("count 123") << 1123 << "123" << QString();
    // The interval refuses 65536 with its message but accepts 0.
    QTest::newRow("interval 65536") << 1125 << "65536" << ModbusMasterUi::IntervalRangeText();
    QTest::newRow("interval 0") << 1125 << "0" << QString();
  }
  void modbusRangeMessages() {
    QFETCH(int, id);
    QFETCH(QString, text);
    QFETCH(QString, message);
    ConfigRig rig;
    rig.edit(id)->setText(text);
    rig.click(1115);
    QCOMPARE(rig.dialogs.texts(), message.isEmpty() ? QStringList{} : QStringList{message});
    // Refused fields send nothing; accepted ones send one write frame.
    QCOMPARE(Sent(*rig.device, CMD_WRITE_MODBUS_MASTER).size(), std::size_t{message.isEmpty() ? 1u : 0u});
  }

  void modbusWriteAnswers() {
    ConfigRig rig;
    const struct {
      int fault;
      const char* status;
    } cases[] = {
        {0, "Failed to set Modbus RTU Master mode parameters 失败1！"},
        {1, "Failed to set Modbus RTU Master mode parameters2！"},
        {2, "Failed to set Modbus RTU Master mode parameters 3！"},
        {3, "Failed to set Modbus RTU Master mode parameters 3！"},   // no answer: nothing new
    };
    // All cases run on one rig in order, so the dropped answer in the last case is judged against
    // the status the third case left.
    for (const auto& c : cases) {
      if (c.fault == 0) rig.device->RefuseNext(1);
      if (c.fault == 1) rig.device->WrongCodeNext(1);
      if (c.fault == 2) rig.device->CorruptNext(1);
      if (c.fault == 3) rig.device->DropNext(1);
      rig.click(1115);
      QCOMPARE(rig.status(), QString::fromUtf8(c.status));
    }
  }

  void modbusReadOfARangePast65535() {
    ConfigRig rig;
    vdev::StoredState s = rig.device->state();
    // Start register 0xFFFF with a count of 1.
    s.modbusMaster = {1, 0xFF, 0xFF, 1, 0, 50, 0, 0};
    rig.device->SetState(s);
    rig.click(1126);
    // The read reports Err=1 but still shows the start and count as stored.
    QCOMPARE(rig.status(), QStringLiteral("Failed to read Modbus RTU master mode parameters！Err=1"));
    QCOMPARE(rig.edit(1122)->text(), QStringLiteral("65535"));
    QCOMPARE(rig.edit(1123)->text(), QStringLiteral("1"));
  }
};

// Creates the application and runs every private slot of ConfigGroupsTest, each data-driven slot
// once per row.
QTEST_MAIN(ConfigGroupsTest)
#include "test_config_groups.moc"
