// One backup restored into each converter as it arrives: several emulated
// converters on one in-process bus, plugged in one after another.
#include <gtest/gtest.h>

#include "cmdlist/cmd_list_jobs.h"
#include "commission/device_jobs.h"
#include "commission/each_unit_restore.h"
#include "common/pacing.h"
#include "device/device_link.h"
#include "device/device_worker.h"
#include "device/frame.h"
#include "virtualdevice/inprocess_transport.h"
#include "virtualdevice/virtual_device.h"

namespace dalvo::commission {
namespace {

using Result = UnitOutcome::Result;

vdev::Identity Id(const char* model, const char* serial) {
  vdev::Identity id;
  id.product = QString::fromLatin1(model);
  id.serial = QString::fromLatin1(serial);
  return id;
}

// What the tested converter holds: settings other than the factory's and two lines.
vdev::StoredState MasterState() {
  vdev::StoredState s = vdev::StoredState::Factory();
  s.serial[4] = 0x00;
  s.serial[5] = 0xC2;
  s.serial[6] = 0x01;   // 115200 baud
  s.serial[13] = 25;
  s.modbusMaster = {9, 0x10, 0x00, 12, 1, 0xE8, 0x03, 0};
  s.lines[0] = {2, 1, 100, 0, 3, 0x55, 0xAA, 0x01, 2, 0x10, 0x20};
  s.lines[4] = {1, 0, 0x10, 0x27, 4, 1, 2, 3, 4};
  return s;
}

// A bus of three converters, none plugged in at first, and the jobs on its link.
struct Bus {
  Bus() {
    for (auto& d : units) d->Unplug(0);
  }
  std::vector<std::shared_ptr<vdev::VirtualDevice>> units{
      std::make_shared<vdev::VirtualDevice>(Id("Lum-Ser", "0001")),
      std::make_shared<vdev::VirtualDevice>(Id("Key-Ser", "0002")),
      std::make_shared<vdev::VirtualDevice>(Id("Lum-Ser", "0003"))};
  Pacing pacing{0.02};
  DeviceLink link{vdev::MakeInProcessBus(units), pacing};
  DeviceWorker worker{link, pacing};
  CmdLineTable table;
  CmdListJobs lists{link, worker, table, {}};
};

DeviceBackup BackupOfMaster() {
  auto master = std::make_shared<vdev::VirtualDevice>(Id("Lum-Ser", "M-1"));
  master->SetState(MasterState());
  Pacing pacing{0.02};
  DeviceLink link(vdev::MakeInProcessTransport(master), pacing);
  DeviceWorker worker(link, pacing);
  CmdLineTable table;
  CmdListJobs lists(link, worker, table, {});
  DeviceJobs jobs(link, lists);
  DeviceBackup backup;
  QString error;
  EXPECT_TRUE(link.FindDevice().opened);
  EXPECT_TRUE(jobs.ReadDevice(&backup, {}, [] { return true; }, {}, &error)) << error.toStdString();
  return backup;
}

bool HoldsMaster(const vdev::VirtualDevice& d) {
  const vdev::StoredState s = d.state(), m = MasterState();
  return s.serial == m.serial && s.switches == m.switches && s.dmxToUart == m.dmxToUart &&
         s.modbusMaster == m.modbusMaster && s.lines == m.lines;
}

auto Always = [] { return true; };

// Three converters arrive one after another: the first is restored, the second
// is another model, the third is unplugged in the middle of its burn; plugged
// in again it is served again, while the first, plugged in again, is not.
TEST(EachUnitRestore, ServesEachArrivalOnceAndTellsWhatBecameOfIt) {
  Bus bus;
  EachUnitRestore each(bus.link, bus.lists, BackupOfMaster(), false);
  std::vector<UnitOutcome> told;
  auto look = [&](const Progress& progress = {}) {
    return each.Look(Always, progress, {}, [&](const UnitOutcome& o) { told.push_back(o); });
  };
  EXPECT_EQ(look(), 0);   // nobody there yet

  bus.units[0]->Replug();
  EXPECT_EQ(look(), 1);
  bus.units[1]->Replug();
  EXPECT_EQ(look(), 1);   // the first, still there, is not taken again
  bus.units[2]->Replug();
  bool pulled = false;
  const Progress pullDuringBurn{{}, [&](int position) {
                                  if (position == 5 && !pulled) {   // the four groups and one line written
                                    pulled = true;
                                    bus.units[2]->Unplug(0);
                                  }
                                },
                                {}};
  EXPECT_EQ(look(pullDuringBurn), 1);
  ASSERT_TRUE(pulled);
  EXPECT_EQ(look(), 0);
  bus.units[2]->Replug();
  EXPECT_EQ(look(), 1);   // it failed: served again
  bus.units[0]->Unplug(0);
  EXPECT_EQ(look(), 0);
  bus.units[0]->Replug();
  EXPECT_EQ(look(), 1);   // done already: skipped

  struct Want {
    const char* serial;
    const char* model;
    Result result;
    const char* text;
  };
  const Want want[] = {
      {"0001", "Lum-Ser", Result::Done, "done"},
      {"0002", "Key-Ser", Result::OtherModel, "skipped: another model"},
      {"0003", "Lum-Ser", Result::Failed, "failed: unplugged during the restore"},
      {"0003", "Lum-Ser", Result::Done, "done"},
      {"0001", "Lum-Ser", Result::AlreadyDone, "skipped: already done"},
  };
  ASSERT_EQ(told.size(), std::size(want));
  for (std::size_t i = 0; i < told.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(told[i].serial, QString::fromLatin1(want[i].serial));
    EXPECT_EQ(told[i].model, QString::fromLatin1(want[i].model));
    EXPECT_EQ(told[i].result, want[i].result);
    EXPECT_EQ(EachUnitRestore::ResultText(told[i]), QString::fromLatin1(want[i].text));
    EXPECT_EQ(told[i].path, vdev::InProcessBusPath(want[i].serial[3] - '1'));
    EXPECT_TRUE(EachUnitRestore::UnitLine(told[i])
                    .endsWith(QStringLiteral("\t%1\t%2\t%3").arg(want[i].serial, want[i].model, want[i].text)));
  }
  const EachSummary summary = each.summary();
  EXPECT_EQ(summary.done, 2);
  EXPECT_EQ(summary.failed, 1);
  EXPECT_EQ(summary.skipped, 2);
  EXPECT_EQ(EachUnitRestore::SummaryText(summary), QStringLiteral("Done 2, failed 1, skipped 2."));

  EXPECT_TRUE(HoldsMaster(*bus.units[0]));
  EXPECT_TRUE(HoldsMaster(*bus.units[2]));
  EXPECT_EQ(bus.units[1]->state(), vdev::StoredState::Factory());
  EXPECT_TRUE(bus.units[1]->received().empty());   // another model: not even asked
}

// At one address (a path, or the virtual link's), a unit that comes back with
// another serial number is a new one, even when nobody looked while it was
// away; --force serves another model; a pick by serial number takes that unit only.
TEST(EachUnitRestore, NewSerialAtTheSameAddressIsANewUnit) {
  Bus bus;
  EachUnitRestore each(bus.link, bus.lists, BackupOfMaster(), true, QStringLiteral("inproc:1"));
  std::vector<UnitOutcome> told;
  auto look = [&] { return each.Look(Always, {}, {}, [&](const UnitOutcome& o) { told.push_back(o); }); };
  bus.units[0]->Replug();   // not at the picked address
  bus.units[1]->Replug();
  EXPECT_EQ(look(), 1);
  bus.units[1]->Unplug(0);
  bus.units[1]->SetIdentity(Id("Key-Ser", "0042"));
  bus.units[1]->Replug();
  EXPECT_EQ(look(), 1);
  ASSERT_EQ(told.size(), 2u);
  EXPECT_EQ(told[0].serial, QStringLiteral("0002"));
  EXPECT_EQ(told[1].serial, QStringLiteral("0042"));
  for (const UnitOutcome& o : told) EXPECT_EQ(o.result, Result::Done) << o.detail.toStdString();
  EXPECT_TRUE(HoldsMaster(*bus.units[1]));
  EXPECT_TRUE(bus.units[0]->received().empty());

  EachUnitRestore bySerial(bus.link, bus.lists, BackupOfMaster(), false, QStringLiteral("serial:0003"));
  bus.units[2]->Replug();
  told.clear();
  EXPECT_EQ(bySerial.Look(Always, {}, {}, [&](const UnitOutcome& o) { told.push_back(o); }), 1);
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0].serial, QStringLiteral("0003"));
}

// A unit whose read-back differs is failed with the differences, in the lines
// restore gives; the device that answers nothing is failed with the reason.
TEST(EachUnitRestore, AUnitThatDoesNotTakeTheBackupIsFailedWithTheReason) {
  Bus bus;
  EachUnitRestore each(bus.link, bus.lists, BackupOfMaster(), false);
  std::vector<UnitOutcome> told;
  bus.units[0]->Replug();
  bool reverted = false;
  const Progress revertSerial{{}, [&](int position) {
                                if (position == 4 && !reverted) {   // the groups written: the device forgets one
                                  vdev::StoredState s = bus.units[0]->state();
                                  s.serial = vdev::StoredState::Factory().serial;
                                  bus.units[0]->SetState(s);
                                  reverted = true;
                                }
                              },
                              {}};
  each.Look(Always, revertSerial, {}, [&](const UnitOutcome& o) { told.push_back(o); });
  bus.units[2]->Replug();
  bus.units[2]->DropNext(1000);
  each.Look(Always, {}, {}, [&](const UnitOutcome& o) { told.push_back(o); });
  ASSERT_EQ(told.size(), 2u);
  EXPECT_EQ(told[0].result, Result::Failed);
  EXPECT_TRUE(told[0].differences.contains(QStringLiteral("SERIAL/BaudRate: file 115200, device 9600")))
      << told[0].differences.join(u'\n').toStdString();
  EXPECT_EQ(EachUnitRestore::ResultText(told[0]),
            QStringLiteral("failed: %1 value(s) read back differ from the backup").arg(told[0].differences.size()));
  EXPECT_EQ(told[1].result, Result::Failed);
  EXPECT_EQ(told[1].failure, DeviceJobs::Failure::Communication);
  EXPECT_EQ(told[1].detail, config::WriteFailedText(config::SettingsGroup::Serial, Reply{}));
  EXPECT_EQ(each.summary().failed, 2);
}

}  // namespace
}  // namespace dalvo::commission
