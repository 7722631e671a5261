// The File menu of the real main window: a configuration prepared without a
// converter (file mode), saved and opened as a backup file, and written into
// or compared with an in-process emulated converter.
#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <cstring>

#include "app/dalvo_dlg.h"
#include "cmdlist/ui/cmdlist_ui.h"
#include "commission/ui/config_file_ui.h"
#include "device/frame.h"
#include "device/ui/controls.h"
#include "support/recording_dialogs.h"
#include "support/test_window.h"
#include "virtualdevice/inprocess_transport.h"
#include "virtualdevice/virtual_device.h"

using namespace dalvo;

namespace {

// Upper bound for each wait in waitForJob; a job still running after this long fails the test's
// QVERIFY instead of hanging.
constexpr int kJobTimeoutMs = 30000;

// Copies a record's raw in-memory bytes, padding included, so two records compare equal only if
// their whole layout matches byte for byte.
template <class T>
QByteArray Bytes(const T& record) {
  return QByteArray(reinterpret_cast<const char*>(&record), sizeof(T));
}
// The unused int only selects this overload: a call with two arguments, such as Bytes(s.switches,
// 0), takes the contents of a container through data() and size() instead of the container object
// itself.
template <class A>
QByteArray Bytes(const A& array, int) {
  return QByteArray(reinterpret_cast<const char*>(array.data()), static_cast<qsizetype>(array.size()));
}

// Every record of a configuration as its bytes, in group order.
QList<QByteArray> RecordBytes(const config::SettingsRecords& r) {
  // Comparing two such lists compares serial, switches, stream and modbus in turn, so one changed
  // byte in any group makes them differ.
  return {Bytes(r.serial), Bytes(r.switches), Bytes(r.stream), Bytes(r.modbus)};
}

}  // namespace

// Each private slot is one Qt test case run against a real main window; init clears the shared
// dialog recorder before each one.
class ConfigFileWindowTest : public QObject {
  Q_OBJECT

  QTemporaryDir dir_;
  // Shared by every window a test opens: the windows take queued file, yes/no and item answers
  // from it in order, and it records the messages and questions they show.
  test::RecordingDialogs dialogs_;

  struct Rig {
    std::shared_ptr<vdev::VirtualDevice> device;   // null: no converter at all
    std::unique_ptr<CDalvoDlg> dlg;
    QWidget* w() const { return dlg.get(); }
    // Control 1000 is the status pane where finished jobs report, e.g. "... everything matches.".
    QString status() const { return Ctl<QPlainTextEdit>(w(), 1000)->toPlainText(); }
    // Control 1007 shows the connection or configuration line, e.g. "not connected" in file mode
    // or "USB device Connected-OK".
    QString info() const { return Ctl<QPlainTextEdit>(w(), 1007)->toPlainText(); }
    void trigger(const char* action) const { dlg->findChild<QAction*>(QString::fromLatin1(action))->trigger(); }
    void click(int id) const { MustCtl<QPushButton>(w(), id)->click(); }
    // The configuration document held by the window's ConfigFileUi child; the tests read records,
    // rows, model and the modified flag from it.
    commission::ConfigDocument& doc() const { return dlg->findChild<ConfigFileUi*>()->document(); }
    CmdListUi* list() const { return dlg->findChild<CmdListUi*>(); }
  };

  // The default product is the model the "foreign" and gating tests treat as the full-featured
  // one.
  Rig makeWindow(bool withDevice, const QString& product = QStringLiteral("LumKey-SerTonReg")) {
    Rig r;
    if (withDevice) {
      vdev::Identity id;
      id.product = product;
      r.device = std::make_shared<vdev::VirtualDevice>(id);
    }
    // Without a device the transport is an in-process bus with no devices on it, so the start-up
    // finds no converter.
    r.dlg = test::StartWindow(withDevice ? vdev::MakeInProcessTransport(r.device) : vdev::MakeInProcessBus({}),
                              &dialogs_, dir_.path(), 0.05);
    dialogs_.clear();   // the start-up's read (no converter: "USB device not found!")
    return r;
  }

  // Queues the model first and the version second for the two choice dialogs the action asks in
  // that order. Any yes/no answer for unsaved changes must be queued before calling this.
  void newConfiguration(const Rig& r, const QString& model, const QString& version) {
    dialogs_.itemAnswers = {model, version};
    r.trigger("newConfigAction");
  }

  // True once the worker is idle (run state 0) and the window has removed its "backupProgress"
  // dialog; false on timeout. Compare, write, backup and restore jobs all end this way.
  static bool waitForJob(const Rig& r) {
    return QTest::qWaitFor(
        [&] {
          return r.dlg->worker().runState() == 0 &&
                 !r.dlg->findChild<QProgressDialog*>(QStringLiteral("backupProgress"));
        },
        kJobTimeoutMs);
  }

  // Gives every group's controls values other than the start values.
  static void editAllGroups(const Rig& r) {
    QWidget* w = r.w();
    MustCtl<QLineEdit>(w, 1021)->setText(QStringLiteral("23"));
    // Index 2 of the baud list.
    MustCtl<QComboBox>(w, 1022)->setCurrentIndex(2);   // 9600
    MustCtl<QComboBox>(w, 1044)->setCurrentIndex(1);
    MustCtl<QLineEdit>(w, 1045)->setText(QStringLiteral("40001"));
    MustCtl<QLineEdit>(w, 1102)->setText(QStringLiteral("100"));
    MustCtl<QComboBox>(w, 1103)->setCurrentIndex(2);
    MustCtl<QLineEdit>(w, 1119)->setText(QStringLiteral("25"));
    MustCtl<QComboBox>(w, 1046)->setCurrentIndex(1);
    MustCtl<QComboBox>(w, 1031)->setCurrentIndex(7);
    MustCtl<QComboBox>(w, 1111)->setCurrentIndex(4);
    MustCtl<QLineEdit>(w, 1033)->setText(QStringLiteral("AA BB"));
    MustCtl<QLineEdit>(w, 1016)->setText(QStringLiteral("24"));
    MustCtl<QComboBox>(w, 1040)->setCurrentIndex(4);
    MustCtl<QLineEdit>(w, 1014)->setText(QStringLiteral("120"));
    MustCtl<QLineEdit>(w, 1121)->setText(QStringLiteral("9"));
    MustCtl<QLineEdit>(w, 1123)->setText(QStringLiteral("12"));
    MustCtl<QLineEdit>(w, 1125)->setText(QStringLiteral("300"));
  }
  // Presses the send button of each settings group. In file mode this stores the controls into the
  // document; the converter test checks that no write command reaches the device.
  static void sendAllGroups(const Rig& r) {
    for (int id : {1053, 1058, 1055, 1115}) r.click(id);
  }

 private slots:
  // Clears every answer queue as well, so an answer one test left unused cannot feed a dialog in
  // the next.
  void init() {
    dialogs_.clear();
    dialogs_.yesNoAnswers.clear();
    dialogs_.fileAnswers.clear();
    dialogs_.itemAnswers.clear();
  }

  void newConfigurationGatesByItsModel() {
    Rig r = makeWindow(false);
    QVERIFY(!r.dlg->link().deviceOpen());
    newConfiguration(r, QStringLiteral("Key-Ser"), QStringLiteral("1.4"));
    QVERIFY(r.doc().fileMode());
    // The version dialog offered exactly the list ConfigFileUi publishes.
    QCOMPARE(dialogs_.lastChoiceItems, ConfigFileUi::OfferedVersions());
    QVERIFY2(r.info().contains(QStringLiteral("Key-Ser V1.4")) && r.info().contains(QStringLiteral("not connected")),
             qPrintable(r.info()));
    QVERIFY(r.dlg->windowTitle().startsWith(QStringLiteral("Untitled configuration[*]")));
    auto* switchEnable = MustCtl<QAbstractButton>(r.w(), 1072);
    auto* dmxEnable = MustCtl<QAbstractButton>(r.w(), 1074);
    // For Key-Ser the switch section is forced on and the DMX section forced off; neither can be
    // toggled.
    QVERIFY(switchEnable->isChecked() && !switchEnable->isEnabled());
    QVERIFY(!dmxEnable->isChecked() && !dmxEnable->isEnabled());
    QVERIFY(!MustCtl<QComboBox>(r.w(), 1103)->isEnabled());
    // The window shows the new configuration's values.
    QCOMPARE(MustCtl<QComboBox>(r.w(), 1022)->currentText(), QStringLiteral("115200"));
    QCOMPARE(MustCtl<QLineEdit>(r.w(), 1119)->text(), QStringLiteral("43"));

    // Another model: the gating follows it. Nothing was changed, so nothing is asked.
    newConfiguration(r, QStringLiteral("LumKey-SerTonReg"), QStringLiteral("1.5"));
    QVERIFY(dialogs_.questions.empty());
    QCOMPARE(r.doc().model(), QStringLiteral("LumKey-SerTonReg"));
    // The full model enables all of these controls, which Key-Ser left disabled.
    for (int id : {1020, 1070, 1045, 1071, 1072, 1073, 1102, 1103}) QVERIFY(Ctl<QWidget>(r.w(), id)->isEnabled());
    QVERIFY(dmxEnable->isChecked() && !dmxEnable->isEnabled());

    // Neither a model outside the family nor a version that is none opens anything.
    newConfiguration(r, QStringLiteral("LumKey-SerTonReg"), QStringLiteral("one"));
    QVERIFY(dialogs_.lastText().contains(QStringLiteral("is not a model and firmware version")));
    // The rejected choice leaves the previous document in place: version 1.5 is stored as 0x0105.
    QCOMPARE(r.doc().versionRaw(), uint16_t{0x0105});
    // The failed choice must not make the window look for a converter again.
    QVERIFY(dialogs_.texts().filter(QStringLiteral("USB device not found!")).isEmpty());
  }

  void groupsAndListAreStoredShownSavedAndReopened() {
    Rig r = makeWindow(false);
    newConfiguration(r, QStringLiteral("LumKey-SerTonReg"), QStringLiteral("1.5"));
    editAllGroups(r);
    sendAllGroups(r);
    QVERIFY2(dialogs_.messages().empty(), qPrintable(dialogs_.texts().join(u'|')));
    QVERIFY(r.doc().modified());
    QVERIFY(r.dlg->isWindowModified());
    // Snapshot of the stored bytes; later steps must reproduce it exactly.
    const QList<QByteArray> stored = RecordBytes(r.doc().records());
    QCOMPARE(r.doc().records().serial.rs485Address, 23);
    QCOMPARE(r.doc().records().serial.dmxChannelMode, 2);
    QCOMPARE(r.doc().records().stream.headLength, 2);
    QCOMPARE(r.doc().records().modbus.sendIntervalMs, 300);

    // Shown again, and stored again from what is shown: the same bytes.
    MustCtl<QLineEdit>(r.w(), 1021)->setText(QStringLiteral("5"));
    MustCtl<QLineEdit>(r.w(), 1121)->setText(QStringLiteral("1"));
    // These buttons show each group again from the document, so the edits to 5 and 1 just made are
    // replaced by the stored 23 and 9.
    for (int id : {1059, 1060, 1061, 1126}) r.click(id);
    QCOMPARE(MustCtl<QLineEdit>(r.w(), 1021)->text(), QStringLiteral("23"));
    QCOMPARE(MustCtl<QComboBox>(r.w(), 1111)->currentIndex(), 4);
    sendAllGroups(r);
    // Storing the shown values again yields the same bytes, so showing and storing lose nothing
    // for these values.
    QCOMPARE(RecordBytes(r.doc().records()), stored);

    // The same checks as a write to a converter: out of range is refused.
    MustCtl<QLineEdit>(r.w(), 1121)->setText(QStringLiteral("300"));
    r.click(1115);
    QCOMPARE(dialogs_.lastText(), QStringLiteral("The Slave of address is too large！"));
    // The refused 300 leaves the 9 that editAllGroups stored.
    QCOMPARE(r.doc().records().modbus.slaveAddress, 9);

    // The list: burnt into the configuration (a 40-byte line fits the 52-byte area of 1.5).
    const QString longLine = QStringLiteral("01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F 10 11 12 13 14 "
                                            "21 22 23 24 25 26 27 28 29 2A 2B 2C 2D 2E 2F 30 31 32 33 34");
    // (The file keeps a value without its trailing blanks.)
    r.list()->WriteRow(0, {QStringLiteral("55 AA 01"), QStringLiteral("20"), QString(), QStringLiteral("fog"), true});
    r.list()->WriteRow(5, {longLine, QStringLiteral("10"), QString(), QStringLiteral("long"), false});
    dialogs_.clear();
    // Stores the list rows into the document; the dialogs were cleared so any refusal here would
    // show.
    r.click(1054);
    QVERIFY(r.doc().rows()[5].command == longLine);
    QCOMPARE(r.doc().rows()[0].remark, QStringLiteral("fog"));

    const QString path = dir_.filePath(QStringLiteral("job.ini"));
    dialogs_.fileAnswers.push_back(path);
    // The file answer queued above is taken by the save-as dialog.
    r.trigger("saveConfigAction");   // untitled: asks for a name
    QVERIFY(QFile::exists(path));
    QVERIFY(!r.doc().modified());
    QVERIFY(r.dlg->windowTitle().startsWith(QStringLiteral("job.ini[*]")));
    QVERIFY(r.info().contains(QStringLiteral("job.ini")));
    const commission::DeviceBackup saved = r.doc().backup();

    // Closed (back to no converter), then opened again: equal, and shown.
    r.trigger("closeConfigAction");
    QVERIFY(!r.doc().fileMode());
    QCOMPARE(r.info(), QStringLiteral("USB device not Found!"));
    // Row 0 is emptied so the remark checked after reopening can only have come from the file.
    r.list()->WriteRow(0, {});
    dialogs_.fileAnswers.push_back(path);
    r.trigger("openConfigAction");
    QVERIFY(r.doc().fileMode());
    QCOMPARE(RecordBytes(r.doc().records()), stored);
    QCOMPARE(r.doc().rows(), saved.rows);
    QCOMPARE(r.list()->ReadRows()[0].remark, QStringLiteral("fog"));
    QCOMPARE(MustCtl<QLineEdit>(r.w(), 1125)->text(), QStringLiteral("300"));
  }

  void unsavedChangesAreAskedFor() {
    Rig r = makeWindow(false);
    newConfiguration(r, QStringLiteral("Lum-Ser"), QStringLiteral("1.5"));
    MustCtl<QLineEdit>(r.w(), 1021)->setText(QStringLiteral("8"));
    // Storing the group marks the document modified, which triggers the question on the next new
    // configuration.
    r.click(1053);
    // Opening another: No keeps the changed one.
    dialogs_.yesNoAnswers.push_back(false);
    newConfiguration(r, QStringLiteral("Key-Ser"), QStringLiteral("1.5"));
    QCOMPARE(dialogs_.questions.size(), size_t{1});
    QCOMPARE(r.doc().model(), QStringLiteral("Lum-Ser"));
    QCOMPARE(r.doc().records().serial.rs485Address, 8);
    // Closing the window: No keeps it open; Yes lets it close.
    dialogs_.yesNoAnswers.push_back(false);
    // Answering No to the unsaved-changes question makes close() return false.
    QVERIFY(!r.dlg->close());
    dialogs_.yesNoAnswers.push_back(true);
    QVERIFY(r.dlg->close());
  }

  void configurationWrittenIntoTheConverterAndCompared() {
    Rig r = makeWindow(true);
    QVERIFY(r.dlg->link().deviceOpen());
    newConfiguration(r, QStringLiteral("LumKey-SerTonReg"), QStringLiteral("1.5"));
    // File mode: the converter is there, but the configuration is what the window shows.
    QVERIFY(r.info().contains(QStringLiteral("not connected")));
    editAllGroups(r);
    sendAllGroups(r);
    r.list()->WriteRow(2, {QStringLiteral("01 02 03 "), QStringLiteral("15"), QString(), QString(), true});
    r.click(1054);
    // In file mode the sends and the list store went only into the document: the converter
    // received no write.
    QVERIFY(r.device->receivedWithCode(CMD_WRITE_SERIAL).empty());
    QVERIFY(r.device->receivedWithCode(CMD_LIST_WRITE).empty());

    dialogs_.clear();
    // Compared before writing, the converter's factory RS485 address differs from the edited 23,
    // and the report names that field.
    r.trigger("compareConfigAction");
    QVERIFY(waitForJob(r));
    QVERIFY2(dialogs_.lastText().contains(QStringLiteral("SERIAL/Rs485Address")), qPrintable(dialogs_.lastText()));

    r.trigger("writeConfigAction");
    QVERIFY(waitForJob(r));
    QVERIFY2(r.status().endsWith(QStringLiteral("everything matches.")), qPrintable(r.status()));
    const vdev::StoredState s = r.device->state();
    const config::SettingsRecords want = r.doc().records();
    // The device's stored array and the document's record must match byte for byte, so the record
    // layout is the device's own.
    QCOMPARE(Bytes(s.switches, 0), Bytes(want.switches));
    QCOMPARE(Bytes(s.dmxToUart, 0), Bytes(want.stream));
    // Byte 12 of the serial area holds the RS485 address set through control 1021.
    QCOMPARE(s.serial[12], uint8_t{23});
    QCOMPARE(s.lines[2][0], uint8_t{1});   // one command
    QCOMPARE(s.lines[2][4], uint8_t{3});   // of three bytes
    // The window still shows the configuration.
    QVERIFY(r.info().contains(QStringLiteral("not connected")));

    dialogs_.clear();
    // After the write the same comparison finds no difference.
    r.trigger("compareConfigAction");
    QVERIFY(waitForJob(r));
    QVERIFY2(dialogs_.lastText().endsWith(QStringLiteral("everything matches.")), qPrintable(dialogs_.lastText()));

    // Leaving file mode goes back to the converter (the changes were never saved).
    dialogs_.yesNoAnswers.push_back(true);
    r.trigger("closeConfigAction");
    QVERIFY(r.info().startsWith(QStringLiteral("USB device Connected-OK")));
  }

  void backupOfADeviceOpenedEditedSavedAndRestored() {
    Rig a = makeWindow(true);
    vdev::StoredState tested = vdev::StoredState::Factory();
    tested.serial[12] = 42;
    // The file must carry this byte through open and save, even though no control shows it.
    tested.serial[20] = 0x5A;   // a reserved byte the file keeps
    tested.lines[0] = {2, 1, 100, 0, 3, 0x55, 0xAA, 0x01, 2, 0x10, 0x20};
    a.device->SetState(tested);
    const QString path = dir_.filePath(QStringLiteral("unit.ini"));
    dialogs_.fileAnswers.push_back(path);
    a.trigger("backupAction");
    QVERIFY(waitForJob(a));
    QVERIFY(QFile::exists(path));

    dialogs_.fileAnswers.push_back(path);
    a.trigger("openConfigAction");
    QVERIFY(a.doc().fileMode());
    QCOMPARE(MustCtl<QLineEdit>(a.w(), 1021)->text(), QStringLiteral("42"));
    // Control 1121 feeds byte 0 of the Modbus master area; 77 is checked on the restored device
    // below.
    MustCtl<QLineEdit>(a.w(), 1121)->setText(QStringLiteral("77"));
    a.click(1115);
    // The document already has this path, so no file dialog is asked.
    a.trigger("saveConfigAction");   // saved under its own name
    QVERIFY(!a.doc().modified());

    Rig b = makeWindow(true);
    dialogs_.fileAnswers.push_back(path);
    b.trigger("restoreAction");
    QVERIFY(waitForJob(b));
    QVERIFY2(b.status().endsWith(QStringLiteral("everything matches.")), qPrintable(b.status()));
    const vdev::StoredState s = b.device->state();
    QCOMPARE(s.modbusMaster[0], uint8_t{77});
    // The whole serial area, reserved byte included, survives backup, open, edit, save and
    // restore.
    QCOMPARE(s.serial, tested.serial);
    QCOMPARE(s.lines[0], tested.lines[0]);
  }
};

// Creates the application object and runs every private slot, with init before each one.
QTEST_MAIN(ConfigFileWindowTest)
#include "test_config_file_window.moc"
