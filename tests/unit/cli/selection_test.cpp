// Which converter a command picks, with several present: two real in-process
// virtual devices behind one transport, as two USB converters are behind hidapi.
#include <gtest/gtest.h>

#include "app/cli/device_selection.h"
#include "common/pacing.h"
#include "device/device_link.h"
#include "device/frame.h"
#include "virtualdevice/inprocess_transport.h"
#include "virtualdevice/virtual_device.h"

namespace dalvo::cli {
namespace {

// Two in-process device transports as one bus: their interfaces are listed
// under "a/" and "b/" in front of their own path; an opening goes to the one
// whose prefix the path carries.
class TwoDeviceBus : public HidTransport {
 public:
  TwoDeviceBus(std::unique_ptr<HidTransport> a, std::unique_ptr<HidTransport> b) {
    parts_[0] = std::move(a);
    parts_[1] = std::move(b);
  }
  std::vector<HidInterfaceInfo> Enumerate() override {
    std::vector<HidInterfaceInfo> out;
    for (int i = 0; i < 2; ++i) {
      for (HidInterfaceInfo info : parts_[i]->Enumerate()) {
        info.path = Prefix(i) + info.path;
        out.push_back(info);
      }
    }
    return out;
  }
  bool Open(const QString& path) override {
    Close();
    for (int i = 0; i < 2; ++i) {
      if (path.startsWith(Prefix(i)) && parts_[i]->Open(path.mid(2))) {
        open_ = parts_[i].get();
        return true;
      }
    }
    return false;
  }
  void Close() override {
    if (open_) open_->Close();
    open_ = nullptr;
  }
  bool IsOpen() const override { return open_ && open_->IsOpen(); }
  bool Write(const uint8_t* report, int timeoutMs) override { return open_ && open_->Write(report, timeoutMs); }
  int Read(uint8_t* report, int timeoutMs) override { return open_ ? open_->Read(report, timeoutMs) : 0; }

 private:
  static QString Prefix(int i) { return i == 0 ? QStringLiteral("a/") : QStringLiteral("b/"); }
  std::unique_ptr<HidTransport> parts_[2];
  HidTransport* open_ = nullptr;
};

vdev::Identity Id(const char* model, const char* serial) {
  vdev::Identity id;
  id.product = QString::fromLatin1(model);
  id.serial = QString::fromLatin1(serial);
  return id;
}

struct SelectionTest : ::testing::Test {
  std::shared_ptr<vdev::VirtualDevice> a = std::make_shared<vdev::VirtualDevice>(Id("Lum-Ser", "A-1"));
  std::shared_ptr<vdev::VirtualDevice> b = std::make_shared<vdev::VirtualDevice>(Id("Key-Ser", "B-2"));
  Pacing pacing{0.2};
  DeviceLink link{std::make_unique<TwoDeviceBus>(vdev::MakeInProcessTransport(a), vdev::MakeInProcessTransport(b)),
                  pacing};
};

TEST_F(SelectionTest, PicksTheOnlyOneThePathOrSaysWhy) {
  struct Case {
    const char* name;
    bool aPlugged, bPlugged;
    const char* picked;
    Selection::Kind kind;
    const char* openedSerial;   // "" when nothing is opened
  };
  const Case cases[] = {
      {"two, none picked", true, true, "", Selection::Kind::Several, ""},
      {"two, the second picked", true, true, "b/inproc:0", Selection::Kind::One, "B-2"},
      {"picked ignoring case", true, true, "A/INPROC:0", Selection::Kind::One, "A-1"},
      {"picked path not present", true, true, "c/inproc:0", Selection::Kind::NotThere, ""},
      {"picked by serial number", true, true, "serial:B-2", Selection::Kind::One, "B-2"},
      {"serial number compared exactly", true, true, "serial:b-2", Selection::Kind::NotThere, ""},
      {"picked serial number unplugged", true, false, "serial:B-2", Selection::Kind::NotThere, ""},
      {"picked one unplugged", true, false, "b/inproc:0", Selection::Kind::NotThere, ""},
      {"one left, none picked", false, true, "", Selection::Kind::One, "B-2"},
      {"none present", false, false, "", Selection::Kind::None, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.aPlugged ? a->Replug() : a->Unplug(0);
    c.bPlugged ? b->Replug() : b->Unplug(0);
    link.setPathFilter(QString());
    link.Close();
    const OpenOutcome o = OpenSelectedDevice(link, QString::fromLatin1(c.picked));
    EXPECT_EQ(o.selection.kind, c.kind);
    if (c.kind != Selection::Kind::One || PickedSerial(QString::fromLatin1(c.picked)).isNull()) {
      EXPECT_EQ(o.selection.candidates.size(), std::size_t(c.aPlugged) + std::size_t(c.bPlugged));
    }
    EXPECT_EQ(link.deviceOpen(), *c.openedSerial != 0);
    if (*c.openedSerial == 0) continue;
    EXPECT_EQ(link.serialNumber(), QString::fromLatin1(c.openedSerial));
    // Requests reach the device that was picked, and only it.
    const std::size_t aBefore = a->received().size(), bBefore = b->received().size();
    EXPECT_TRUE(link.Request(CMD_READ_MODE, {}, 3).valid());
    const bool toA = QString::fromLatin1(c.openedSerial) == QLatin1String("A-1");
    EXPECT_EQ(a->received().size(), aBefore + (toA ? 1 : 0));
    EXPECT_EQ(b->received().size(), bBefore + (toA ? 0 : 1));
  }
}

// The window's search takes the first converter; a picked path wins over it,
// and after the picked device left and came back it is found again by its path.
TEST_F(SelectionTest, PickedPathIsKeptForTheSearchAfterAReturn) {
  const OpenOutcome o = OpenSelectedDevice(link, QStringLiteral("b/inproc:0"));
  ASSERT_TRUE(o.found.opened);
  b->Unplug(0);
  EXPECT_TRUE(link.OnRemoved(QStringLiteral("b/inproc:0")));
  EXPECT_FALSE(link.FindDevice().opened);   // a is there, but not picked
  b->Replug();
  EXPECT_TRUE(link.FindDevice().opened);
  EXPECT_EQ(link.serialNumber(), QStringLiteral("B-2"));
}

// Two units with the same serial number: a pick by it is not taken, and both
// are named, with their paths, for a pick by path.
TEST_F(SelectionTest, ASerialNumberTwoUnitsShareIsNoPick) {
  vdev::Identity same = b->identity();
  same.serial = QStringLiteral("A-1");
  b->SetIdentity(same);
  const Selection s = SelectDevice(link.transport().Enumerate(), QStringLiteral("serial:A-1"));
  EXPECT_EQ(s.kind, Selection::Kind::Several);
  ASSERT_EQ(s.candidates.size(), 2u);
  EXPECT_EQ(UnitText(s.candidates[1]), QStringLiteral("A-1 at b/inproc:0 (Key-Ser V1.5)"));
}

}  // namespace
}  // namespace dalvo::cli
