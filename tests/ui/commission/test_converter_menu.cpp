// Device > Converter in the real main window, with two emulated converters on
// one in-process bus: the entries follow hot-plug and the choice is the
// converter the window works with.
#include <QAction>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>

#include "app/dalvo_dlg.h"
#include "device/device_link.h"
#include "device/frame.h"
#include "device/ui/controls.h"
#include "support/recording_dialogs.h"
#include "support/test_window.h"
#include "virtualdevice/inprocess_transport.h"
#include "virtualdevice/virtual_device.h"

using namespace dalvo;


namespace {

vdev::Identity Id(const char* model, const char* serial) {
  vdev::Identity id;
  id.product = QString::fromLatin1(model);
  id.serial = QString::fromLatin1(serial);
  return id;
}

QStringList Entries(QMenu* menu) {
  emit menu->aboutToShow();
  QStringList out;
  for (QAction* a : menu->actions()) out << (a->isChecked() ? QStringLiteral("* ") : QStringLiteral("  ")) + a->text();
  return out;
}

QAction* Entry(QMenu* menu, int i) {
  emit menu->aboutToShow();
  return menu->actions().value(i);
}

}  // namespace

class ConverterMenuTest : public QObject {
  Q_OBJECT

  QTemporaryDir dir_;
  test::RecordingDialogs dialogs_;

 private slots:
  void choiceAmongSeveralFollowsHotPlug() {
    auto a = std::make_shared<vdev::VirtualDevice>(Id("Lum-Ser", "0001"));
    auto b = std::make_shared<vdev::VirtualDevice>(Id("Key-Ser", "0002"));
    auto dlg = test::StartWindow(vdev::MakeInProcessBus({a, b}), &dialogs_, dir_.path(), 0.05);
    auto info = [&] { return Ctl<QPlainTextEdit>(dlg.get(), 1007)->toPlainText(); };
    QVERIFY(dlg->link().deviceOpen());
    QCOMPARE(dlg->link().serialNumber(), QStringLiteral("0001"));   // the first found, as ever

    auto* menu = dlg->findChild<QMenu*>(QStringLiteral("converterMenu"));
    QVERIFY(menu);
    QCOMPARE(menu->title(), QStringLiteral("Converter"));
    const QStringList both{"* First converter found", "  Lum-Ser V1.5, serial number 0001, inproc:0",
                           "  Key-Ser V1.5, serial number 0002, inproc:1"};
    QCOMPARE(Entries(menu), both);

    Entry(menu, 2)->trigger();
    QCOMPARE(dlg->link().serialNumber(), QStringLiteral("0002"));
    QVERIFY2(info().contains("SN: 0002"), qPrintable(info()));
    // Requests go to the chosen one now.
    const std::size_t aBefore = a->received().size(), bBefore = b->received().size();
    QVERIFY(dlg->link().Request(CMD_READ_MODE, {}, 3).valid());
    QCOMPARE(a->received().size(), aBefore);
    QCOMPARE(b->received().size(), bBefore + 1);

    // The chosen one leaves: it stays chosen (the other is not taken), and is
    // found again when it comes back.
    b->Unplug(0);
    QVERIFY(QTest::qWaitFor([&] { return !dlg->link().deviceOpen(); }, 5000));
    QCOMPARE(Entries(menu), (QStringList{"  First converter found", "  Lum-Ser V1.5, serial number 0001, inproc:0",
                                         "* inproc:1 (not present)"}));
    QCOMPARE(info(), QStringLiteral("USB device disconnected!"));
    b->Replug();
    QVERIFY(QTest::qWaitFor([&] { return dlg->link().deviceOpen(); }, 5000));
    QCOMPARE(dlg->link().serialNumber(), QStringLiteral("0002"));

    // Back to the first found.
    Entry(menu, 0)->trigger();
    QCOMPARE(dlg->link().serialNumber(), QStringLiteral("0001"));
    QCOMPARE(Entries(menu), both);
  }
};

QTEST_MAIN(ConverterMenuTest)
#include "test_converter_menu.moc"
