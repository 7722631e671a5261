// The test and debug window through the real main window, its worker and the
// in-process emulated device.
#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QApplication>
#include <deque>
#include <QLayout>
#include <QTimer>

#include "app/dalvo_dlg.h"
#include "device/frame.h"
#include "device/ui/controls.h"
#include "device/ui/user_dialogs.h"
#include "support/recording_dialogs.h"
#include "support/test_window.h"
#include "testwin/ui/console_bars.h"
#include "testwin/ui/dialig_test.h"
#include "testwin/ui/test_window_ui.h"
#include "virtualdevice/inprocess_transport.h"
#include "virtualdevice/virtual_device.h"

using namespace dalvo;

namespace {

using Bytes = std::vector<uint8_t>;
// Drops the report's first byte and keeps the next r[2] + 2 bytes; the byte r[2] counts the bytes
// after it. Example: a report x, 0x31, 4, a, b, c, d gives the six bytes 0x31, 4, a, b, c, d.
Bytes FrameOf(const Report& r) { return Bytes(r.begin() + 1, r.begin() + 3 + r[2]); }
// Long enough for the worker to send anything it still wanted to (scaled pacing).
constexpr int kQuietMs = 150;

}  // namespace

// Each test gets a fresh window and device from init and loses them in cleanup, so nothing one
// test sends or stores reaches the next. Tests read what the device received through frames(), and
// read the window's controls by id.
class TestWindowTest : public QObject {
  Q_OBJECT

  QTemporaryDir dir_;
  test::RecordingDialogs dialogs_;
  std::shared_ptr<vdev::VirtualDevice> device_;
  // Reset before the device in cleanup, so the window closes while its device still exists.
  std::unique_ptr<CDalvoDlg> dlg_;
  TestWindowUi* ui_ = nullptr;

  // The debug window held by the test-window UI object. It is checked for null where the window
  // may never have opened.
  CDialigTest* tw() const { return ui_->testWindow(); }
  uint8_t runState() const { return dlg_->worker().runState(); }
  AppState& state() { return dlg_->state(); }
  // Every report the device received with that code, in arrival order, cut down by FrameOf.
  std::vector<Bytes> frames(uint8_t code) const {
    std::vector<Bytes> out;
    for (const auto& r : device_->receivedWithCode(code)) out.push_back(FrameOf(r));
    return out;
  }
  template <class T = QWidget>
  T* ctl(int id) const { return MustCtl<T>(tw(), id); }
  // Asks Qt's accessibility layer for the widget's interface and reads one text role from it.
  static QString accessibleText(QWidget* w, QAccessible::Text t) {
    return QAccessible::queryAccessibleInterface(w)->text(t);
  }
  // The frame that sets one channel (1..512) to a value.
  static Bytes ChannelFrame(int channel, int value) {
    // The channel is 1-based in the argument and 0-based in the frame, high byte first. Example:
    // channel 100 gives 0x00, 0x63.
    return {0x31, 4, uint8_t((channel - 1) >> 8), uint8_t(channel - 1), 0x01, uint8_t(value)};
  }
  // The CMD_DMX_WRITE frames sent from now on, once the worker has been quiet.
  std::vector<Bytes> writesAfter(const std::function<void()>& act) {
    // Clearing first keeps frames from earlier steps out of the result. The wait lets the worker
    // send what the action queued before the frames are read.
    device_->clearReceived();
    act();
    QTest::qWait(kQuietMs);
    return frames(CMD_DMX_WRITE);
  }
  // Tries the control types in turn and uses the first one the id resolves to. An id that is none
  // of the first three is read as a combo box's current text.
  QString text(int id) const {
    if (auto* e = Ctl<QLineEdit>(tw(), id)) return e->text();
    if (auto* l = Ctl<QLabel>(tw(), id)) return l->text();
    if (auto* p = Ctl<QPlainTextEdit>(tw(), id)) return p->toPlainText();
    return Ctl<QComboBox>(tw(), id)->currentText();
  }

  void makeWindow() {
    device_ = std::make_shared<vdev::VirtualDevice>();
    // Once makeWindow returns, no start-up frames or dialogs remain. Both are cleared only after
    // the worker has settled at run state 0.
    dlg_ = test::StartWindow(vdev::MakeInProcessTransport(device_), &dialogs_, dir_.path(), 0.05);
    QVERIFY(dlg_->link().deviceOpen());
    ui_ = dlg_->findChild<TestWindowUi*>();
    QVERIFY(ui_);
    QTRY_COMPARE(runState(), uint8_t{0});
    device_->clearReceived();
    dialogs_.clear();
  }
  // Opens the window in the mode of the device's settings byte; in output mode
  // waits for the whole image to have been sent.
  void open(bool receive = false) {
    // The window picks its mode from this settings byte, so the byte is set before the button
    // opens it. The tests show 0x3F opening receive mode and 0x3E output mode.
    state().serialFlags = receive ? 0x3F : 0x3E;
    MustCtl<QPushButton>(dlg_.get(), 1075)->click();
    QVERIFY(tw() && tw()->isVisible());
    // In output mode, opening sends the whole 512-channel image as nine writes. Waiting for them
    // keeps those writes out of what the test checks next.
    if (!receive) QTRY_COMPARE(frames(CMD_DMX_WRITE).size(), size_t{9});
  }

 private slots:
  void init() { makeWindow(); }
  void cleanup() {
    dlg_.reset();
    device_.reset();
    dialogs_.clear();
  }

  void openingShowsTheControlsAndSendsTheImageOnce() {
    // Each channel's level is its index modulo 256, so any level can be checked against its
    // channel number. Example: device channel 300 holds 300 & 0xFF.
    for (int i = 0; i < 512; ++i) state().dmx[size_t(i)] = uint8_t(i);
    state().faderStart = 20;
    open();
    QCOMPARE(tw()->windowTitle(), QString("Test and Debug"));
    QVERIFY(tw()->isModal());
    QCOMPARE(runState(), uint8_t{kRunLiveOutput});
    QCOMPARE(state().dmxReceive.load(), uint8_t{0});
    QCOMPARE(dlg_->worker().dmxReceive.load(), uint8_t{0});

    // Nine chunks of the image (57 channels eight times, then 56), then nothing.
    QTest::qWait(kQuietMs);
    const auto writes = frames(CMD_DMX_WRITE);
    QCOMPARE(writes.size(), size_t{9});
    for (int k = 0; k < 9; ++k) {
      // Chunk k starts at channel index 57·k. The last chunk, k = 8, starts at 456 and carries 56
      // channels, ending at 512. Its header bytes are 59, 1, 200, 56: the length n + 3, the
      // start's high byte, its low byte, and the count.
      const int position = 57 * k, n = k < 8 ? 57 : 56;
      QCOMPARE(Bytes(writes[size_t(k)].begin() + 1, writes[size_t(k)].begin() + 5),
               (Bytes{uint8_t(n + 3), uint8_t(position >> 8), uint8_t(position), uint8_t(n)}));
    }
    // Nine reports in all: opening sent the image and nothing else.
    QCOMPARE(device_->received().size(), size_t{9});
    QCOMPARE(device_->dmxOutput()[300], uint8_t(300 & 0xFF));

    // The kept start channel: channels 21 to 28 on the faders and the bar at 21.
    QCOMPARE(tw()->startBar()->value(), 21);
    // faderStart is 0-based and the bar is 1-based, so 20 shows as 21. The bar stops at 505 so
    // that the eighth fader reaches channel 512.
    QCOMPARE(tw()->startBar()->minimum(), 1);
    QCOMPARE(tw()->startBar()->maximum(), 505);
    for (int i = 0; i < 8; ++i) {
      QCOMPARE(tw()->fader(i)->maximum(), 255);
      // The scroll bar runs opposite to the level: its value is 255 minus the level. Example:
      // level 20 + i sits at 235 − i.
      QCOMPARE(tw()->fader(i)->value(), 255 - (20 + i));
      QCOMPARE(text(1093 + i), QString::number(21 + i));
      QCOMPARE(text(1085 + i), QString::number(20 + i));
      QCOMPARE(tw()->fader(i)->accessibleDescription(), QString("Fader %1").arg(i + 1));
      // The name says the channel the fader drives.
      QCOMPARE(accessibleText(tw()->fader(i), QAccessible::Name), QString("Fader %1, DMX channel %2").arg(i + 1).arg(21 + i));
      QCOMPARE(ctl(1093 + i)->accessibleDescription(), QString("CH %1").arg(i + 1));
      QCOMPARE(ctl(1085 + i)->accessibleDescription(), QString("Val %1").arg(i + 1));
      // A screen reader hears the shown texts and the level.
      QCOMPARE(accessibleText(ctl(1093 + i), QAccessible::Name), QString::number(21 + i));
      QCOMPARE(accessibleText(ctl(1085 + i), QAccessible::Name), QString::number(20 + i));
      QCOMPARE(accessibleText(ctl(1085 + i), QAccessible::Description), QString("Val %1").arg(i + 1));
      // The accessible value reports the level itself, not the inverted scroll-bar value.
      QCOMPARE(QAccessible::queryAccessibleInterface(tw()->fader(i))->valueInterface()->currentValue().toInt(), 20 + i);
    }
    QTRY_COMPARE(text(1101), QString("RS485/232--To->DMX512 output mode"));

    // Each button's accessible name equals its shown text, line breaks included.
    const std::pair<int, QString> buttons[] = {
        {1051, "512.CH=CH1-->"}, {1017, "512.CH=0"}, {1003, "512.CH=255"}, {1053, "Record-->Scene1"},
        {1054, "Record-->Scene2"}, {1055, "Record-->Scene3"}, {1058, "Record-->Scene4"},
        {1104, "Record-->Scene5"}, {1115, "Record-->Scene6"}, {1116, "Save \nCurrent Scene to File"},
        {1117, "Import \nScene File"}, {1052, "USB--To->RS485/232/MIDI-->Send"},
        {1118, "Create Command\n(CMD=0x11)"}};
    for (const auto& [id, t] : buttons) {
      QCOMPARE(ctl<QPushButton>(id)->text(), t);
      QCOMPARE(ctl(id)->accessibleName(), t);
    }
    // Start values and descriptions of the debug sender and the builder.
    const std::tuple<int, QString, QString> fields[] = {
        {1007, "", "USB-To-RS485/232 / MIDI Command(HEX) to Debug"}, {1050, "", "Send result"},
        {1030, "1", "RS485 Address"}, {1034, "1", "Shart Channel"}, {1016, "16", "Total channels"},
        {1057, "Ch1-->Ch16", "Channel range"}, {1040, "16Bits-CheckSum", "Check Mode"},
        {1037, "No Ask", "Response"}, {1033, "", "UART-->DMX512 (CMD=0x11)"},
        {1084, "", "Set Start Channel"}, {1101, "RS485/232--To->DMX512 output mode", "DMX status"}};
    for (const auto& [id, start, description] : fields) {
      // The start-channel bar has no text to compare, so only its description is checked.
      if (id != 1084) QCOMPARE(text(id), start);
      QCOMPARE(ctl(id)->accessibleDescription(), description);
    }
    // The address list has 256 entries and the start-channel list has 512, one per channel.
    QCOMPARE(ctl<QComboBox>(1030)->count(), 256);
    QCOMPARE(ctl<QComboBox>(1034)->count(), 512);
    // The main window keeps its own controls of the same ids.
    QCOMPARE(Ctl<QComboBox>(dlg_.get(), 1040)->count(), 5);
  }

  void faderMovedByAnyMeansSendsItsChannel() {
    open();
    // A value set on the bar directly takes the same path as a user's move. Example: bar 100
    // becomes faderStart 99, and the first channel label reads 100.
    tw()->startBar()->setValue(100);   // as an assistive technology sets it
    QCOMPARE(state().faderStart.load(), uint16_t{99});
    QCOMPARE(text(1093), QString("100"));
    device_->clearReceived();

    // Scroll-bar value 127 is level 128 on channel 100. That gives one write for channel index 99
    // with value 0x80, and channel 100 is recorded as the last changed.
    tw()->fader(0)->setValue(255 - 128);
    QTRY_COMPARE(frames(CMD_DMX_WRITE), (std::vector<Bytes>{{0x31, 4, 0x00, 0x63, 0x01, 0x80}}));
    QCOMPARE(state().dmx[99].load(), uint8_t{128});
    QCOMPARE(state().lastChanged.load(), uint16_t{99});
    QCOMPARE(text(1085), QString("128"));

    // Keyboard, wheel and the accessibility interface all go through the rule.
    QScrollBar* f3 = tw()->fader(2);   // channel 102 at value 0
    // Each step starts from the level the previous one left, so the order matters. From 0: a line
    // is 1 and a page is 5, giving 1, 6, 1. Page down from 1 stops at 0. One wheel notch takes 3
    // from 255. A click below the thumb takes a further page of 5.
    struct Step {
      const char* how;
      std::function<void()> act;
      int value;
    } steps[] = {
        {"line up", [&] { QTest::keyClick(f3, Qt::Key_Up); }, 1},
        {"page up", [&] { QTest::keyClick(f3, Qt::Key_PageUp); }, 6},
        {"page down", [&] { QTest::keyClick(f3, Qt::Key_PageDown); }, 1},
        {"page down at the bottom", [&] { QTest::keyClick(f3, Qt::Key_PageDown); }, 0},
        {"to the top is no move", [&] { QTest::keyClick(f3, Qt::Key_Home); }, 0},
        {"accessibility", [&] {
           QAccessible::queryAccessibleInterface(f3)->valueInterface()->setCurrentValue(255);
         }, 255},
        {"wheel down", [&] {
           QWheelEvent e(QPointF(3, 3), f3->mapToGlobal(QPointF(3, 3)), QPoint(), QPoint(0, -120), Qt::NoButton,
                         Qt::NoModifier, Qt::NoScrollPhase, false);
           QApplication::sendEvent(f3, &e);
         }, 252},
        {"mouse click below the thumb", [&] {
           QTest::mouseClick(f3, Qt::LeftButton, {}, QPoint(f3->width() / 2, f3->height() - 20));
         }, 247},
    };
    for (const auto& s : steps) {
      device_->clearReceived();
      s.act();
      // dmx[101] is channel 102, which the third fader shows while the start is at 100.
      QCOMPARE(int(state().dmx[101].load()), s.value);
      QCOMPARE(text(1087), QString::number(s.value));
      QCOMPARE(f3->value(), 255 - s.value);
      // Home at level 0 changes nothing, so no frame is expected for that step.
      if (std::string(s.how) == "to the top is no move") continue;
      QTRY_COMPARE(frames(CMD_DMX_WRITE).size(), size_t{1});
      QCOMPARE(frames(CMD_DMX_WRITE)[0], (Bytes{0x31, 4, 0x00, 0x65, 0x01, uint8_t(s.value)}));
    }
    // Only the last step's single frame may remain, which shows no step sent a late extra frame.
    QTest::qWait(kQuietMs);
    QVERIFY(frames(CMD_DMX_WRITE).size() <= 1);
  }

  void keyboardReachesAndMovesTheFadersAndTheStartBar() {
    open();
    QCOMPARE(accessibleText(tw()->fader(7), QAccessible::Name), QString("Fader 8, DMX channel 8"));
    tw()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(tw()));
    // A click gives a fader the keyboard.
    QTest::mouseClick(tw()->fader(0), Qt::LeftButton, {}, QPoint(tw()->fader(0)->width() / 2, 3));
    // The click near the top of the first fader's track must leave the keyboard focus on that
    // fader.
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(tw()->fader(0)));

    // Tab follows the layout: faders 2 to 8, the start bar, the buttons, the debug command.
    std::vector<int> order{1077, 1078, 1079, 1080, 1081, 1082, 1083, 1084, 1116, 1117,
                           1051, 1017, 1003, 1053, 1054, 1055, 1058, 1104, 1115, 1007};
    // The list holds the ids this test expects for faders 2 to 8, then the start bar, the buttons
    // and the debug command. Each Tab must land on the next id in the list.
    for (int id : order) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      QCOMPARE(QApplication::focusWidget()->property("controlId").toInt(), id);
    }
    // Back-tab walks the list backwards, from its second-to-last entry down to 1077. One more step
    // returns to the first fader, where the Tabs began.
    for (auto it = order.rbegin() + 1; it != order.rend(); ++it) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
      QCOMPARE(QApplication::focusWidget()->property("controlId").toInt(), *it);
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(tw()->fader(0)));

    // Keys typed go to the focused control, through the same rule as the mouse.
    auto type = [](Qt::Key key) { QTest::keyClick(QApplication::focusWidget(), key); };
    // dmx[4] is channel 5 while the start is at channel 1.
    tw()->fader(4)->setFocus();   // channel 5 at level 0
    // Starting from level 0: Up and Left raise the level by one, Down and Right lower it by one,
    // and the page keys move by five. At level 0, the lowering keys, Home and End change nothing.
    // A level of -1 keeps the previous level for the checks.
    struct Key {
      Qt::Key key;
      int level;   // -1: no change, nothing sent
    } keys[] = {{Qt::Key_Up, 1},        {Qt::Key_PageUp, 6}, {Qt::Key_Down, 5},   {Qt::Key_Left, 6},
                {Qt::Key_Right, 5},     {Qt::Key_PageDown, 0}, {Qt::Key_PageDown, -1}, {Qt::Key_Down, -1},
                {Qt::Key_Home, -1},     {Qt::Key_End, -1}};
    int level = 0;
    for (const auto& k : keys) {
      const auto sent = writesAfter([&] { type(k.key); });
      if (k.level >= 0) {
        level = k.level;
        QCOMPARE(sent, std::vector<Bytes>{ChannelFrame(5, level)});
      } else {
        QVERIFY(sent.empty());
      }
      QCOMPARE(int(state().dmx[4].load()), level);
      QCOMPARE(text(1089), QString::number(level));
      QCOMPARE(QAccessible::queryAccessibleInterface(tw()->fader(4))->valueInterface()->currentValue().toInt(), level);
    }
    // Page Up near the top stops at the top.
    state().dmx[4] = 252;
    // The level was changed in the state directly, so the faders are refreshed by hand.
    tw()->RefreshFaders();
    QCOMPARE(writesAfter([&] { type(Qt::Key_PageUp); }), std::vector<Bytes>{ChannelFrame(5, 255)});

    // The start bar: a line or eight channels a step; Home and End leave it.
    tw()->startBar()->setFocus();
    // Starting from 1: Right adds one, Page Down adds eight, Left and Up take one, Down adds one,
    // and Page Up takes eight, stopping at 1. End and Home leave the bar where it is. The bar only
    // shifts which channels are shown, so no step sends anything.
    struct Bar {
      Qt::Key key;
      int start;
    } bar[] = {{Qt::Key_Right, 2}, {Qt::Key_PageDown, 10}, {Qt::Key_Left, 9}, {Qt::Key_Down, 10}, {Qt::Key_Up, 9},
               {Qt::Key_PageUp, 1}, {Qt::Key_PageUp, 1},   {Qt::Key_Left, 1}, {Qt::Key_End, 1},   {Qt::Key_Home, 1}};
    for (const auto& b : bar) {
      QVERIFY(writesAfter([&] { type(b.key); }).empty());
      QCOMPARE(tw()->startBar()->value(), b.start);
      QCOMPARE(int(state().faderStart.load()), b.start - 1);
      QCOMPARE(text(1093), QString::number(b.start));
      // The label with id 1100 names the eighth fader's channel, which is the start plus seven.
      QCOMPARE(accessibleText(ctl(1100), QAccessible::Name), QString::number(b.start + 7));
    }
    QCOMPARE(accessibleText(tw()->fader(7), QAccessible::Name), QString("Fader 8, DMX channel 8"));
    // Bar value 3 puts channels 3 to 10 on the faders, so the eighth fader shows channel 10.
    tw()->startBar()->setValue(3);
    QCOMPARE(accessibleText(tw()->fader(7), QAccessible::Name), QString("Fader 8, DMX channel 10"));
    // From 504, Page Down stops at the top, 505, and a further Right does too. The eighth fader
    // then shows channel 512.
    tw()->startBar()->setValue(504);
    type(Qt::Key_PageDown);
    QCOMPARE(tw()->startBar()->value(), 505);
    type(Qt::Key_Right);
    QCOMPARE(tw()->startBar()->value(), 505);
    QCOMPARE(text(1100), QString("512"));
  }

  void assistiveTechnologySetsTheLevel() {
    // dmx[10] is channel 11, which the third fader shows once the bar is set to 9.
    state().dmx[10] = 40;
    open();


    // The start bar by its value: channels 9 to 16 on the faders.
    QAccessibleInterface* bar = QAccessible::queryAccessibleInterface(tw()->startBar());
    bar->valueInterface()->setCurrentValue(9);
    QCOMPARE(text(1093), QString("9"));
    QCOMPARE(accessibleText(ctl(1087), QAccessible::Name), QString("40"));

    QAccessibleInterface* f = QAccessible::queryAccessibleInterface(tw()->fader(2));   // channel 11
    QVERIFY(f->valueInterface() && f->actionInterface());
    QCOMPARE(f->text(QAccessible::Name), QString("Fader 3, DMX channel 11"));
    QCOMPARE(f->valueInterface()->minimumValue().toInt(), 0);
    QCOMPARE(f->valueInterface()->maximumValue().toInt(), 255);
    QCOMPARE(f->valueInterface()->currentValue().toInt(), 40);
    QCOMPARE(f->text(QAccessible::Value), QString("40"));
    QVERIFY(f->actionInterface()->actionNames().contains(QAccessibleActionInterface::increaseAction()));
    QVERIFY(f->actionInterface()->actionNames().contains(QAccessibleActionInterface::decreaseAction()));

    // The steps run in order. Setting 200, then one increase and one decrease, then 300, which
    // stops at 255, then 0. Each step sends exactly one frame for channel 11 at the resulting
    // level.
    struct Step {
      const char* how;
      std::function<void()> act;
      int level;
    } steps[] = {
        {"value 200", [&] { f->valueInterface()->setCurrentValue(200); }, 200},
        {"increase", [&] { f->actionInterface()->doAction(QAccessibleActionInterface::increaseAction()); }, 201},
        {"decrease", [&] { f->actionInterface()->doAction(QAccessibleActionInterface::decreaseAction()); }, 200},
        {"value above the top", [&] { f->valueInterface()->setCurrentValue(300); }, 255},
        {"value 0", [&] { f->valueInterface()->setCurrentValue(0); }, 0},
    };
    for (const auto& st : steps) {
      QCOMPARE(writesAfter(st.act), std::vector<Bytes>{ChannelFrame(11, st.level)});
      QCOMPARE(int(state().dmx[10].load()), st.level);
      QCOMPARE(f->valueInterface()->currentValue().toInt(), st.level);
      QCOMPARE(tw()->fader(2)->value(), 255 - st.level);   // the thumb stays where the mouse puts that level
      QCOMPARE(accessibleText(ctl(1087), QAccessible::Name), QString::number(st.level));
    }
    // At the bottom "decrease" changes nothing and sends nothing.
    QVERIFY(writesAfter([&] { f->actionInterface()->doAction(QAccessibleActionInterface::decreaseAction()); }).empty());
    QCOMPARE(f->valueInterface()->currentValue().toInt(), 0);

    // The status line says what it shows.
    QAccessibleInterface* status = QAccessible::queryAccessibleInterface(ctl(1101));
    QCOMPARE(status->text(QAccessible::Name), QString("RS485/232--To->DMX512 output mode"));
    QCOMPARE(status->text(QAccessible::Description), QString("DMX status"));
    // Closing the link changes the status text, and the accessible name follows it.
    dlg_->link().Close();
    QTRY_COMPARE(status->text(QAccessible::Name), QString("USB device not found!"));
  }

  void nothingMovesWhenTheShownNumbersChange() {
    open();
    // Collects the x positions of the eight faders, the bar's left and right edges and the window
    // width after the layout has run. Any control that grew or shrank with its text would shift
    // one of these.
    auto xs = [&] {
      tw()->layout()->activate();
      std::vector<int> out;
      for (int i = 0; i < 8; ++i) out.push_back(tw()->fader(i)->mapTo(tw(), QPoint(0, 0)).x());
      const QRect bar(tw()->startBar()->mapTo(tw(), QPoint(0, 0)), tw()->startBar()->size());
      out.insert(out.end(), {bar.left(), bar.right(), tw()->width()});
      return out;
    };
    // Takes the narrowest numbers first: all levels 0 and start channel 1. Then comes the widest:
    // channel 512, level 255 and the no-device status text.
    ctl<QPushButton>(1017)->click();   // all 0, start channel 1
    tw()->startBar()->setValue(1);
    const auto at1 = xs();
    QCOMPARE(text(1093), QString("1"));
    tw()->startBar()->setValue(505);
    QCOMPARE(text(1100), QString("512"));
    QCOMPARE(xs(), at1);
    ctl<QPushButton>(1003)->click();   // all 255
    QCOMPARE(text(1092), QString("255"));
    QCOMPARE(xs(), at1);
    dlg_->link().Close();
    QTRY_COMPARE(text(1101), QString("USB device not found!"));
    QCOMPARE(xs(), at1);
  }

  void outputModeSleepsAndReceiveModePolls() {
    // Lists the intervals of the debug window's running timers.
    auto timers = [&] {
      std::vector<int> active;
      for (QTimer* t : tw()->findChildren<QTimer*>())
        if (t->isActive()) active.push_back(t->interval());
      return active;
    };
    open();
    QTest::qWait(kQuietMs);
    // Once the image is sent, output mode runs no timer.
    QCOMPARE(timers(), std::vector<int>{});
    // The status follows the device without a timer.
    device_->Unplug();
    QTRY_COMPARE(text(1101), QString("USB device not found!"));
    device_->Replug();
    QTRY_COMPARE(text(1101), QString("RS485/232--To->DMX512 output mode"));
    QCOMPARE(timers(), std::vector<int>{});
    // Closing the window returns the worker to idle before receive mode is opened.
    tw()->reject();
    QTRY_COMPARE(runState(), uint8_t{kRunIdle});

    open(true);
    // Receive mode runs one 25 ms timer, and closing the window stops it.
    QCOMPARE(timers(), std::vector<int>{25});
    tw()->reject();
    QCOMPARE(timers(), std::vector<int>{});
  }

  void threeFaderEventsBeforeTheNextPassGiveTwoFrames() {
    open();
    // Hold the worker away from live output while the events are made.
    dlg_->worker().SetRunState(kRunIdle);
    QTest::qWait(kQuietMs);
    device_->clearReceived();
    // Levels 10, 20 and 30 on channel 1, one after another.
    for (int v : {10, 20, 30}) tw()->fader(0)->setValue(255 - v);
    QCOMPARE(state().changeCount.load(), uint8_t{3});
    QVERIFY(frames(CMD_DMX_WRITE).empty());
    dlg_->worker().SetRunState(kRunLiveOutput);
    // Once live output resumes, the worker drains the count to zero. The device then holds two
    // writes, both carrying the last level, 30.
    QTRY_COMPARE(state().changeCount.load(), uint8_t{0});
    QTest::qWait(kQuietMs);
    const Bytes last{0x31, 4, 0x00, 0x00, 0x01, 30};
    QCOMPARE(frames(CMD_DMX_WRITE), (std::vector<Bytes>{last, last}));
  }

  // Two faders moved before the worker's next pass: both channels reach the device.
  void twoFadersMovedWithinOnePassBothReachTheDevice() {
    open();
    dlg_->worker().SetRunState(kRunIdle);
    QTest::qWait(kQuietMs);
    device_->clearReceived();
    // Level 11 on channel 1 and level 66 on channel 6, both made while the worker is idle.
    tw()->fader(0)->setValue(255 - 11);
    tw()->fader(5)->setValue(255 - 66);
    dlg_->worker().SetRunState(kRunLiveOutput);
    QTRY_COMPARE(state().changeCount.load(), uint8_t{0});
    QTRY_COMPARE(int(device_->dmxOutput()[0]), 11);
    QTRY_COMPARE(int(device_->dmxOutput()[5]), 66);
  }

  void deviceArrivalSendsTheWholeImageAgain() {
    // Channel index 456 falls in the ninth chunk, which starts at 456, so the resent image must
    // carry it.
    state().dmx[456] = 0x5A;
    open();
    device_->Unplug();
    QTRY_VERIFY(!dlg_->link().deviceOpen());
    QTRY_COMPARE(text(1101), QString("USB device not found!"));
    // Scroll-bar value 0 is level 255. It is held until the device is back.
    tw()->fader(0)->setValue(0);   // changed while the device is away
    device_->clearReceived();
    device_->Replug();
    QTRY_VERIFY(dlg_->link().deviceOpen());
    // The whole image first, then the change still pending.
    QTRY_COMPARE(frames(CMD_DMX_WRITE).size(), size_t{10});
    // Bytes 2 and 3 of each chunk give its start, high byte first: 0, 57, …, 456.
    for (int k = 0; k < 9; ++k) QCOMPARE(int(frames(CMD_DMX_WRITE)[size_t(k)][2] << 8 | frames(CMD_DMX_WRITE)[size_t(k)][3]), 57 * k);
    // After the image comes the pending single-channel write: channel 1 at 0xFF.
    QCOMPARE(frames(CMD_DMX_WRITE)[9], (Bytes{0x31, 4, 0x00, 0x00, 0x01, 0xFF}));
    QCOMPARE(device_->dmxOutput()[0], uint8_t{255});
    QCOMPARE(device_->dmxOutput()[456], uint8_t{0x5A});
    QCOMPARE(runState(), uint8_t{kRunLiveOutput});
  }

  void setAllChannels_data() {
    QTest::addColumn<int>("button");
    QTest::addColumn<int>("value");
    // Channel 1 is set to 77 before opening, so the first button, which copies channel 1 to every
    // channel, gives 77.
    QTest::newRow("512.CH=CH1-->") << 1051 << 77;
    QTest::newRow("512.CH=0") << 1017 << 0;
    QTest::newRow("512.CH=255") << 1003 << 255;
  }
  void setAllChannels() {
    QFETCH(int, button);
    QFETCH(int, value);
    state().dmx[0] = 77;
    open();
    device_->clearReceived();
    ctl<QPushButton>(button)->click();
    // Checks the first, a middle and the last channel.
    for (int i : {0, 255, 511}) QCOMPARE(int(state().dmx[size_t(i)].load()), value);
    QCOMPARE(text(1085), QString::number(value));
    // One fill frame carries the value for all 512 channels in place of a whole image.
    QTRY_COMPARE(frames(CMD_DMX_FILL), (std::vector<Bytes>{{0x33, 1, uint8_t(value)}}));
    QTRY_COMPARE(runState(), uint8_t{kRunLiveOutput});
    QTest::qWait(kQuietMs);
    QCOMPARE(device_->received().size(), size_t{1});   // the image is not sent again
    QCOMPARE(int(device_->dmxOutput()[511]), value);
  }

  void receiveModeShowsTheInputAndRefusesChanges() {
    // Inputs 10 to 80 on channels 1 to 8, and 0x12 on channel 512.
    for (int ch = 1; ch <= 8; ++ch) device_->SetInput(ch, uint8_t(ch * 10));
    device_->SetInput(512, 0x12);
    open(true);
    QCOMPARE(runState(), uint8_t{kRunReceive});
    QCOMPARE(dlg_->worker().dmxReceive.load(), uint8_t{1});
    // The faders follow the input: channel 1 at 10 puts the first fader at 245, and the eighth
    // level label reads 80.
    QTRY_COMPARE(tw()->fader(0)->value(), 255 - 10);
    QTRY_COMPARE(text(1092), QString("80"));
    QTRY_COMPARE(text(1101), QString("Receive mode: DMX signal-OK!"));

    // A fader moved by the user goes back to the received value; nothing is sent.
    tw()->fader(0)->setValue(0);
    // In receive mode the level stays at the received 10 and the fader springs back to 245.
    QCOMPARE(int(state().dmx[0].load()), 10);
    QCOMPARE(tw()->fader(0)->value(), 245);
    ctl<QPushButton>(1003)->click();
    QCOMPARE(dialogs_.texts(), QStringList{"DMX512--To->RS485/232,Receive mode, Cannot set!"});
    QCOMPARE(int(state().dmx[0].load()), 10);

    // At start 505 the eighth fader shows channel 512 with its received 0x12.
    tw()->startBar()->setValue(505);
    QTRY_COMPARE(text(1092), QString::number(0x12));
    QCOMPARE(text(1100), QString("512"));
    // When the input signal is lost, the status changes. Nothing in receive mode sent a write or a
    // fill frame.
    device_->SetInputSignal(false);
    QTRY_COMPARE(text(1101), QString("Receive mode: No DMX signal-Err"));
    QVERIFY(frames(CMD_DMX_WRITE).empty());
    QVERIFY(frames(CMD_DMX_FILL).empty());

    // A one-off job returns to receive monitoring.
    ctl<QPushButton>(1104)->click();
    QTRY_COMPARE(frames(CMD_SCENE_RECORD), (std::vector<Bytes>{{0x38, 1, 0x05}}));
    QTRY_COMPARE(runState(), uint8_t{kRunReceive});
  }

  void recordScene() {
    open();
    device_->clearReceived();
    // Button 1058 records Scene4. The status text appears at once, one frame 0x38, 1, 0x04
    // follows, and the device keeps its output as scenes[3].
    ctl<QPushButton>(1058)->click();
    QCOMPARE(Ctl<QPlainTextEdit>(dlg_.get(), 1000)->toPlainText(),
             QString("Recorded current static scene to device: Scene4"));
    QTRY_COMPARE(frames(CMD_SCENE_RECORD), (std::vector<Bytes>{{0x38, 1, 0x04}}));
    QTRY_COMPARE(runState(), uint8_t{kRunLiveOutput});
    QCOMPARE(device_->state().scenes[3], device_->dmxOutput());

    // Without a device: a message, and nothing queued.
    dlg_->link().Close();
    Ctl<QPlainTextEdit>(dlg_.get(), 1000)->clear();
    // With the link closed, only the message appears. The run state stays at live output and the
    // status field stays empty.
    ctl<QPushButton>(1053)->click();
    QCOMPARE(dialogs_.texts(), QStringList{"USB device not found!"});
    QCOMPARE(runState(), uint8_t{kRunLiveOutput});
    QVERIFY(Ctl<QPlainTextEdit>(dlg_.get(), 1000)->toPlainText().isEmpty());
    QTRY_COMPARE(text(1101), QString("USB device not found!"));
  }

  void sceneFilesSaveAndImport() {
    state().dmx[0] = 0x10;
    state().dmx[511] = 0x20;
    open();
    // The Scene folder under the window's folder is where the save dialog opens.
    const QString scenes = QDir(dir_.path()).filePath("Scene");
    // "show" is typed without an extension, and the file written is show.dmx.
    dialogs_.fileAnswers.push_back(QDir(scenes).filePath("show"));
    ctl<QPushButton>(1116)->click();
    QCOMPARE(dialogs_.lastDialogTitle, QString("Save Scene file"));
    QCOMPARE(dialogs_.lastDialogDir, scenes);
    QFile saved(QDir(scenes).filePath("show.dmx"));
    QVERIFY(saved.open(QIODevice::ReadOnly));
    // The file is 513 bytes: 0xFF, then the 512 levels. dmx[0] is at byte 1 and dmx[511] at byte
    // 512.
    QByteArray expected(513, '\0');
    expected[0] = char(0xFF);
    expected[1] = 0x10;
    expected[512] = 0x20;
    QCOMPARE(saved.readAll(), expected);

    // Setting every level to 255 first makes the import's changes visible.
    ctl<QPushButton>(1003)->click();   // all 255
    QTRY_COMPARE(runState(), uint8_t{kRunLiveOutput});
    QTest::qWait(kQuietMs);
    device_->clearReceived();
    dialogs_.fileAnswers.push_back(saved.fileName());
    ctl<QPushButton>(1117)->click();
    QCOMPARE(dialogs_.lastDialogTitle, QString("Open file"));
    QCOMPARE(dialogs_.lastDialogFilter, QString("Scene file(*.dmx);;All files (*)"));
    // The import replaces the levels with the file's: channel 1 goes back to 0x10, shown as 16,
    // and channel 2 to 0.
    QCOMPARE(int(state().dmx[0].load()), 0x10);
    QCOMPARE(int(state().dmx[1].load()), 0);
    QCOMPARE(text(1085), QString("16"));
    // The loaded image goes to the device again, whole.
    QTRY_COMPARE(frames(CMD_DMX_WRITE).size(), size_t{9});
    QTRY_COMPARE(device_->dmxOutput()[511], uint8_t{0x20});

    // An existing scene is replaced only when the user says so, whether the
    // ".dmx" was typed or added; the dialog itself does not ask first.
    saved.close();
    // Each case writes "old", 3 bytes, to show.dmx and removes other.dmx first. The save asks only
    // when the target exists. A 513-byte file afterwards means it was replaced; 3 bytes means it
    // was kept.
    struct Save {
      const char* typed;
      std::deque<bool> answers;
      bool asked, replaced;
    } saves[] = {{"show", {false}, true, false}, {"show.dmx", {false}, true, false},
                 {"show", {true}, true, true},   {"other", {}, false, true}};
    for (const auto& sv : saves) {
      QFile::remove(QDir(scenes).filePath("other.dmx"));
      QVERIFY(saved.open(QIODevice::WriteOnly | QIODevice::Truncate));
      saved.write("old");
      saved.close();
      dialogs_.clear();
      dialogs_.yesNoAnswers = sv.answers;
      dialogs_.fileAnswers.push_back(QDir(scenes).filePath(sv.typed));
      ctl<QPushButton>(1116)->click();
      // The file dialog is told not to confirm overwrites; the window asks its own question
      // instead.
      QVERIFY(!dialogs_.lastSaveDialogPrompts);
      // The extension is added only when it was not typed.
      const QString target = QDir(scenes).filePath(QString(sv.typed).endsWith(".dmx") ? sv.typed : QString(sv.typed) + ".dmx");
      QCOMPARE(dialogs_.questions.size(), size_t(sv.asked ? 1 : 0));
      if (sv.asked)
        QCOMPARE(dialogs_.questions[0].text,
                 QString("%1 already exists.\r\nDo you want to replace it?").arg(QDir::toNativeSeparators(target)));
      QFile f(target);
      QVERIFY(f.open(QIODevice::ReadOnly));
      QCOMPARE(f.size(), sv.replaced ? 513 : 3);
      QVERIFY(dialogs_.texts().isEmpty());
    }

    // A save that fails says so, and why.
    dialogs_.fileAnswers.push_back(QDir(dir_.path()).filePath("missing/x"));
    // The folder "missing" does not exist, so writing missing/x.dmx fails. The message names that
    // path with the extension added, then gives a reason after it.
    ctl<QPushButton>(1116)->click();
    const QString failed = QString("Failed to save the scene file!\r\n%1\r\n").arg(QDir::toNativeSeparators(dir_.path() + "/missing/x.dmx"));
    QVERIFY2(dialogs_.lastText().startsWith(failed) && dialogs_.lastText().size() > failed.size(),
             qPrintable(dialogs_.lastText()));
    QCOMPARE(dialogs_.messages().back().caption, StandardCaption());
    // A folder of that name is refused at once: no question whether to replace it.
    const QString folder = QDir(scenes).filePath("folder.dmx");
    // A folder named folder.dmx is refused without a replace question, and it is left as a folder.
    QVERIFY(QDir().mkpath(folder));
    dialogs_.clear();
    dialogs_.fileAnswers.push_back(folder);
    ctl<QPushButton>(1116)->click();
    QVERIFY(dialogs_.questions.empty());
    QCOMPARE(dialogs_.lastText(), QString("Failed to save the scene file!\r\n%1\r\nit is a folder, not a regular file: nothing was written")
                                      .arg(QDir::toNativeSeparators(folder)));
    QVERIFY(QFileInfo(folder).isDir());
  }

  void debugSender() {
    open();
    auto* cmd = ctl<QLineEdit>(1007);
    // The field keeps only hex text. The first character it rejects is dropped with everything
    // after it, and the cursor ends after what was kept: "12;34" keeps "12".
    cmd->setText("55 aa 0g");
    QCOMPARE(cmd->text(), QString("55 aa 0"));
    QCOMPARE(cmd->cursorPosition(), 7);
    cmd->setText("12;34");
    QCOMPARE(cmd->text(), QString("12"));

    cmd->setText("55 aa 0");
    ctl<QPushButton>(1052)->click();
    // Three bytes go out, with the short "0" sent as 00. The frame's second byte is the count plus
    // one: 4.
    QCOMPARE(text(1050), QString("bytes sent =3  : 55 AA 00 "));
    QTRY_COMPARE(frames(CMD_UART_SEND), (std::vector<Bytes>{{0x3A, 4, 3, 0x55, 0xAA, 0x00}}));
    QTRY_COMPARE(runState(), uint8_t{kRunLiveOutput});

    // 59 bytes is the most that is sent; 60 and 0 are refused with a message. In every case the
    // result field shows the typed count and bytes, sent or not.
    struct Case {
      int count;
      QStringList messages;
      bool sent;
    } cases[] = {
        {59, {}, true},
        {60, {"Can only send a maximum of 59 bytes at a time!"}, false},
        {0, {"No data to send!"}, false},
    };
    for (const auto& c : cases) {
      device_->clearReceived();
      dialogs_.clear();
      cmd->setText(QString("7E ").repeated(c.count));
      ctl<QPushButton>(1052)->click();
      QCOMPARE(dialogs_.texts(), c.messages);
      QTRY_COMPARE(runState(), uint8_t{kRunLiveOutput});
      QTest::qWait(kQuietMs);
      const auto sent = frames(CMD_UART_SEND);
      QCOMPARE(sent.size(), size_t(c.sent ? 1 : 0));
      if (c.sent) QCOMPARE(int(sent[0][1]), c.count + 1);
      QCOMPARE(text(1050), QString("bytes sent =%1  : ").arg(c.count) + QString("7E ").repeated(c.count));
    }
    // The dialogs are cleared each round, so only the last case's message remains.
    QCOMPARE(dialogs_.texts(), QStringList{"No data to send!"});
    // The empty-command refusal uses the standard caption, unlike the 60-byte one below.
    QCOMPARE(dialogs_.messages()[0].caption, StandardCaption());

    // The 60-byte refusal carries the program's own title.
    dialogs_.clear();
    cmd->setText(QString("01 ").repeated(60));
    ctl<QPushButton>(1052)->click();
    QCOMPARE(dialogs_.messages().at(0).caption, ProgramTitle());

    // Without a device nothing is stored: the window shows the last command sent.
    dlg_->link().Close();
    dialogs_.clear();
    cmd->setText("AB");
    ctl<QPushButton>(1052)->click();
    QCOMPARE(dialogs_.texts(), QStringList{"USB device not found!"});
    QCOMPARE(text(1050), QString("bytes sent =1  : AB "));
    // On reopening, the field holds the 60-byte command typed before the link closed, not "AB".
    tw()->reject();
    QTRY_COMPARE(runState(), uint8_t{kRunIdle});
    MustCtl<QPushButton>(dlg_.get(), 1075)->click();
    QCOMPARE(text(1007), QString("01 ").repeated(60));
  }

  void commandBuilder() {
    state().dmx[0] = 0x10;
    state().dmx[1] = 0x20;
    open();
    auto* start = ctl<QComboBox>(1034);
    auto* total = ctl<QLineEdit>(1016);
    // Index 499 is channel 500. A total of 20 is cut to 13, the channels left up to 512.
    start->setCurrentIndex(499);
    emit start->activated(499);
    total->setText("20");
    QCOMPARE(total->text(), QString("13"));
    QCOMPARE(text(1057), QString("Ch500-->Ch512"));
    // Going back to channel 1 keeps the 13, and the range text follows.
    start->setCurrentIndex(0);
    emit start->activated(0);
    QCOMPARE(total->text(), QString("13"));
    QCOMPARE(text(1057), QString("Ch1-->Ch13"));
    // An empty total becomes 1.
    total->setText("");
    QCOMPARE(total->text(), QString("1"));

    // Builds a command for two channels from channel 1 with the check mode at index 2. It then
    // builds again with check mode 1, response 1 and address index 255, and compares each text
    // whole.
    total->setText("2");
    ctl<QComboBox>(1040)->setCurrentIndex(2);
    ctl<QPushButton>(1118)->click();
    QCOMPARE(text(1033), QString("A5 AA 01 11 02 00 07 00 00 01 00 02 10 20 B9 C9 \n"));
    ctl<QComboBox>(1040)->setCurrentIndex(1);
    ctl<QComboBox>(1037)->setCurrentIndex(1);
    ctl<QComboBox>(1030)->setCurrentIndex(255);
    ctl<QPushButton>(1118)->click();
    QCOMPARE(text(1033), QString("A5 AA FF 11 81 00 07 00 00 01 00 02 10 20 01 CB \n"));
    // Building a command only shows it; nothing is sent.
    QVERIFY(frames(CMD_UART_SEND).empty());
  }

  void everyWayOfClosingEndsInIdle_data() {
    QTest::addColumn<int>("how");
    QTest::newRow("Escape") << 0;
    QTest::newRow("close box") << 1;
    QTest::newRow("reject") << 2;
    QTest::newRow("accept") << 3;
  }
  void everyWayOfClosingEndsInIdle() {
    QFETCH(int, how);
    open();
    // Enter closes nothing: no button of the window is a default button.
    QTest::keyClick(tw(), Qt::Key_Return);
    // Return leaves the window open.
    QVERIFY(tw()->isVisible());
    switch (how) {
      case 0: QTest::keyClick(tw(), Qt::Key_Escape); break;
      case 1: tw()->close(); break;
      case 2: tw()->reject(); break;
      case 3: tw()->accept(); break;
    }
    QVERIFY(!tw()->isVisible());
    QTRY_COMPARE(runState(), uint8_t{kRunIdle});
    QTest::qWait(kQuietMs);
    QCOMPARE(runState(), uint8_t{kRunIdle});
    device_->clearReceived();
    // After closing, even a full-send request and a fader move send nothing, because the worker
    // stays idle.
    state().RequestFullSend();
    tw()->fader(0)->setValue(3);
    QTest::qWait(kQuietMs);
    QVERIFY(device_->received().empty());
  }

  void openingIsRefusedWhileAJobRuns() {
    dlg_->link().Close();   // holds the job: nothing runs without a device
    // While this run state is set, the button refuses to open the window and shows the busy
    // message.
    dlg_->worker().SetRunState(kRunReadList);
    MustCtl<QPushButton>(dlg_.get(), 1075)->click();
    QCOMPARE(dialogs_.texts(), QStringList{"Running...!!! Operation not allowed!!!"});
    QVERIFY(!tw() || !tw()->isVisible());
    dlg_->worker().SetRunState(kRunIdle);

    // The window opens without a device and says so.
    MustCtl<QPushButton>(dlg_.get(), 1075)->click();
    QVERIFY(tw()->isVisible());
    QTRY_COMPARE(text(1101), QString("USB device not found!"));
  }

  void skinPaintsTheBackground() {
    open();
    // Skin 2 paints a fixed background colour. Skin 0 leaves the palette's window colour.
    dlg_->m_skin = 2;
    QCOMPARE(tw()->grab().toImage().pixelColor(1, 1), QColor(0xCC, 0xFF, 0x99));
    dlg_->m_skin = 0;
    QCOMPARE(tw()->grab().toImage().pixelColor(1, 1), tw()->palette().color(QPalette::Window));
  }
};

QTEST_MAIN(TestWindowTest)
#include "test_testwin.moc"
