/*
 * Unit tests for DeviceLink, run over a ScriptedTransport that each test scripts with HID
 * interfaces and answers. The discovery tests check several things: which interface FindDevice
 * picks or opens, the number, text and command area limit derived from the version word, the
 * escaped information text, and the open-flag listeners. The model tests check how product strings
 * map to model indexes and check the per-model feature gates. The exchange tests open a family
 * interface first, then script answers, either with a responder called for each written report or
 * with queued messages. They then check the written frame bytes, the checks on answers, the
 * dropping of leftovers, attempt limits and that concurrent requests stay paired.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <thread>
#include <vector>

#include "common/pacing.h"
#include "device/device_link.h"
#include "scripted_transport.h"

namespace dalvo {
namespace {

using test::Answer;
using test::FamilyInterface;
using test::Message;
using test::ScriptedTransport;

struct LinkFixture : ::testing::Test {
  Pacing pacing{0.05};
  // Lets tests script the transport and read what the link wrote; it is taken from the unique_ptr
  // before the move, since after the move t is empty.
  ScriptedTransport* transport = nullptr;
  std::unique_ptr<DeviceLink> link;

  void SetUp() override {
    auto t = std::make_unique<ScriptedTransport>();
    transport = t.get();
    link = std::make_unique<DeviceLink>(std::move(t), pacing);
  }
  // Builds an interface whose vendor id 0x046D is not among the identity pairs accepted below, so
  // discovery passes over it; it serves as a non-candidate in front of or instead of family
  // interfaces.
  HidInterfaceInfo Mouse(const QString& path) {
    HidInterfaceInfo m;
    m.path = path;
    m.vendorId = 0x046D;
    m.productId = 0xC077;
    m.product = QStringLiteral("USB Optical Mouse");
    return m;
  }
};

// ---- discovery ---------------------------------------------------------------

TEST_F(LinkFixture, VersionWordGivesNumberTextAndCommandAreaLimit) {
  struct Case {
    uint16_t word;
    uint8_t number;
    const char* text;
    uint8_t limit;
  };
  // The number is high byte × 10 + low byte, kept in a uint8_t: 0x010E gives 24, and 0x80FF gives
  // 1535, whose low byte is 255. The limit follows the truncated number: 15, 24 and 255 give 52,
  // while 14, 5 and 4 give 32, so 0x1A00 gets 32 though 260 is larger. The text shows both bytes
  // in decimal.
  const Case cases[] = {
      {0x0105, 15, " V1.5", 52},  {0x010E, 24, " V1.14", 52}, {0x0104, 14, " V1.4", 32},
      {0x0005, 5, " V0.5", 32},   {0x1A00, 4, " V26.0", 32},  // 260 mod 256
      {0x80FF, static_cast<uint8_t>((128 * 10 + 255) & 0xFF), " V128.255", 52},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.word);
    transport->SetInterfaces({FamilyInterface("p1", "Lum-Ser", c.word)});
    ASSERT_TRUE(link->FindDevice().opened);
    EXPECT_EQ(link->firmwareVersion(), c.number);
    EXPECT_EQ(link->versionText(), QString::fromLatin1(c.text));
    EXPECT_EQ(link->cmdAreaLimit(), c.limit);
    EXPECT_EQ(link->firmwareVersionRaw(), c.word);
  }
}

TEST_F(LinkFixture, BeforeAnyDeviceTheLimitIs32AndVersionZero) {
  // With no device found, the limit is 32, the same as a version below 15 in the table above.
  EXPECT_EQ(link->cmdAreaLimit(), 32);
  EXPECT_EQ(link->firmwareVersion(), 0);
  EXPECT_FALSE(link->deviceOpen());
}

TEST_F(LinkFixture, OpenDeviceHasItsInformationText) {
  transport->SetInterfaces({Mouse("m0"), FamilyInterface("p1", "Lum-Ser", 0x0105)});
  int calls = 0;
  uint8_t seenIndex = 99;
  // The model callback runs once, with the model index of the opened interface; the mouse in front
  // of it neither triggers the callback nor is opened.
  const FindResult r = link->FindDevice([&](uint8_t i) { ++calls, seenIndex = i; });
  EXPECT_TRUE(r.opened);
  EXPECT_TRUE(link->deviceOpen());
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(seenIndex, 1);
  EXPECT_EQ(transport->openPath(), "p1");
  EXPECT_EQ(link->deviceInfo(), QStringLiteral("USB device Connected-OK！\r\nModel：Lum-Ser V1.5\r\nSN: 0042"));
}

// A device's strings are shown, never obeyed: a line break in the product name
// cannot put a line of its own into the information text.
TEST_F(LinkFixture, ControlCharactersOfTheDeviceStringsAreShownAsEscapes) {
  HidInterfaceInfo info = FamilyInterface("p1", "Lum-Ser", 0x0105);
  info.product = QStringLiteral("Lum-Ser\r\nUSB device Connected-OK！");
  info.serialNumber = QStringLiteral("00\t42") + QChar(0x2028) + QChar(0x1B) + QChar(0x7F) + QChar(0x202E) + u'x';
  transport->SetInterfaces({info});
  ASSERT_TRUE(link->FindDevice().opened);
  EXPECT_EQ(link->deviceInfo(),
            QStringLiteral("USB device Connected-OK！\r\nModel：Lum-Ser\\r\\nUSB device Connected-OK！ V1.5\r\n"
                           "SN: 00\\t42\\u2028\\x1B\\x7F\\u202Ex"));
  // Only the information text's own two line breaks remain.
  EXPECT_EQ(link->deviceInfo().count(u'\n'), 2);
  // The strings themselves are kept as the device gave them.
  EXPECT_EQ(link->modelName(), info.product);
  EXPECT_EQ(link->serialNumber(), info.serialNumber);
}

TEST_F(LinkFixture, FirstCandidateDecidesEvenWhenItsManufacturerIsWrong) {
  transport->SetInterfaces({FamilyInterface("p1", "Key-Ser", 0x0105, "Someone Else Ltd"),
                            FamilyInterface("p2", "Lum-Ser")});
  uint8_t seenIndex = 0;
  // The first interface with an accepted identity decides; its manufacturer does not match, so
  // nothing is opened and p2, which would match, is never tried.
  const FindResult r = link->FindDevice([&](uint8_t i) { seenIndex = i; });
  EXPECT_TRUE(r.candidate);
  EXPECT_FALSE(r.opened);
  EXPECT_FALSE(link->deviceOpen());
  EXPECT_EQ(seenIndex, 2);   // its model was applied before the comparison
  EXPECT_EQ(link->devicePath(), "p1");
  EXPECT_TRUE(transport->openPath().isEmpty());
  // No open was attempted, which tells this refusal apart from a failed open as in the
  // inaccessible case below.
  EXPECT_EQ(transport->opens(), 0);
}

TEST_F(LinkFixture, ManufacturerIsComparedIgnoringCase) {
  transport->SetInterfaces({FamilyInterface("p1", "Lum-Ser", 0x0105, "DALVO LIGHTING CO., LTD")});
  EXPECT_TRUE(link->FindDevice().opened);
  link->setVendorText(QStringLiteral("Other Vendor"));
  EXPECT_FALSE(link->FindDevice().opened);
}

TEST_F(LinkFixture, PathFilterOpensOnlyTheInterfaceOfThatPath) {
  transport->SetInterfaces({FamilyInterface("p1", "Key-Ser", 0x0105, "Someone Else Ltd"),
                            FamilyInterface("p2", "Lum-Ser"), FamilyInterface("p3", "LumKey-Ser")});
  // The first candidate would decide (and not open, for its manufacturer).
  link->setPathFilter(QStringLiteral("P3"));
  // The filter matches p3 ignoring case and sets aside the first-candidate rule.
  FindResult r = link->FindDevice();
  EXPECT_TRUE(r.opened);
  EXPECT_EQ(transport->openPath(), "p3");
  EXPECT_EQ(link->modelName(), "LumKey-Ser");
  // A path that is not there finds nothing, and closes what was open.
  link->setPathFilter(QStringLiteral("p9"));
  r = link->FindDevice();
  EXPECT_FALSE(r.candidate);
  EXPECT_FALSE(link->deviceOpen());
  EXPECT_TRUE(transport->openPath().isEmpty());
  link->setPathFilter(QString());
  // With the filter cleared, the first candidate decides again: p1 is picked and, for its
  // manufacturer, not opened.
  r = link->FindDevice();
  EXPECT_TRUE(r.candidate);
  EXPECT_FALSE(r.opened);
  EXPECT_EQ(link->devicePath(), "p1");
}

TEST_F(LinkFixture, WithoutCandidateThePathIsTheLastInterfaceLookedAt) {
  transport->SetInterfaces({Mouse("m0"), Mouse("m1")});
  bool called = false;
  const FindResult r = link->FindDevice([&](uint8_t) { called = true; });
  EXPECT_FALSE(r.candidate);
  EXPECT_FALSE(called);
  // devicePath is set even when nothing is found, to the last interface looked at.
  EXPECT_EQ(link->devicePath(), "m1");
}

TEST_F(LinkFixture, AllFourIdentityPairsAreAcceptedAndNothingElse) {
  for (uint16_t vid : {0x28E9, 0x15C0}) {
    for (uint16_t pid : {0x1681, 0x27D9}) EXPECT_TRUE(IsAcceptedIdentity(vid, pid));
  }
  EXPECT_FALSE(IsAcceptedIdentity(0x28E9, 0x1682));
  // The pair order matters: vendor and product ids swapped are refused.
  EXPECT_FALSE(IsAcceptedIdentity(0x1681, 0x28E9));
}

TEST_F(LinkFixture, FailedOpenCountsAsNotFoundAndIsReportedAsInaccessible) {
  transport->SetInterfaces({FamilyInterface("/dev/hidraw3", "Lum-Ser")});
  transport->FailOpen("/dev/hidraw3");
  const FindResult r = link->FindDevice();
  EXPECT_FALSE(r.opened);
  EXPECT_FALSE(link->deviceOpen());
  // A candidate that cannot be opened leaves opened false but sets inaccessible with its path, so
  // a caller can tell it apart from no device at all.
  EXPECT_TRUE(r.inaccessible);
  EXPECT_EQ(r.inaccessiblePath, "/dev/hidraw3");
}

TEST_F(LinkFixture, RemovalClosesOnlyTheOpenDeviceAndKeepsItsIdentity) {
  transport->SetInterfaces({FamilyInterface("/dev/HIDRAW1", "Lum-Ser", 0x0105)});
  ASSERT_TRUE(link->FindDevice().opened);
  EXPECT_FALSE(link->OnRemoved("/dev/hidraw9"));
  EXPECT_TRUE(link->deviceOpen());
  EXPECT_TRUE(link->OnRemoved("/dev/hidraw1"));   // path compared ignoring case
  EXPECT_FALSE(link->deviceOpen());
  EXPECT_FALSE(transport->IsOpen());
  // Removal closes but keeps what was learned: the limit 52 of version word 0x0105 and the model
  // name stay.
  EXPECT_EQ(link->cmdAreaLimit(), 52);
  EXPECT_EQ(link->modelName(), "Lum-Ser");
  EXPECT_FALSE(link->OnRemoved("/dev/hidraw1"));  // already closed: nothing
}

TEST_F(LinkFixture, OpenListenersHearEachChangeOfTheOpenFlagUntilRemoved) {
  transport->SetInterfaces({FamilyInterface("/dev/hidraw1", "Lum-Ser", 0x0105)});
  std::vector<bool> heard, other;
  const int id = link->AddOpenListener([&](bool open) { heard.push_back(open); });
  link->AddOpenListener([&](bool open) { other.push_back(open); });
  ASSERT_TRUE(link->FindDevice().opened);
  link->Close();
  link->Close();                       // no change: nothing heard
  ASSERT_TRUE(link->FindDevice().opened);
  EXPECT_TRUE(link->OnRemoved("/dev/hidraw1"));
  // Open, close, reopen and removal make four changes; the second Close changed nothing and added
  // no entry.
  EXPECT_EQ(heard, (std::vector<bool>{true, false, true, false}));
  link->RemoveOpenListener(id);
  ASSERT_TRUE(link->FindDevice().opened);
  EXPECT_EQ(heard.size(), 4u);
  // The removed listener missed the last open, while the other heard every change.
  EXPECT_EQ(other, (std::vector<bool>{true, false, true, false, true}));
}

TEST_F(LinkFixture, ListenerRemovalWaitsForAListenerThatRuns) {
  transport->SetInterfaces({FamilyInterface("/dev/hidraw1", "Lum-Ser", 0x0105)});
  std::atomic<bool> inside{false}, removed{false}, ranAfterRemoval{false};
  // The listener sleeps 50 ms after saying it is inside. removed is set only after
  // RemoveOpenListener returns, so a removal that did not wait for the running call would let the
  // listener wake to removed true.
  const int id = link->AddOpenListener([&](bool) {
    inside = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (removed) ranAfterRemoval = true;
  });
  std::thread opener([&] { link->FindDevice(); });
  while (!inside) std::this_thread::yield();
  link->RemoveOpenListener(id);
  removed = true;
  opener.join();
  EXPECT_FALSE(ranAfterRemoval);
  link->Close();   // not heard any more
  EXPECT_FALSE(ranAfterRemoval);
}

TEST_F(LinkFixture, ListenersMayAddAndRemoveListenersWhileTheyRun) {
  transport->SetInterfaces({FamilyInterface("/dev/hidraw1", "Lum-Ser", 0x0105)});
  std::vector<int> order;
  int self = 0, added = 0;
  // The listener removes itself and adds a second one from inside its own call, which must not
  // block the search that is notifying it.
  self = link->AddOpenListener([&](bool) {
    order.push_back(1);
    link->RemoveOpenListener(self);
    if (added == 0) added = link->AddOpenListener([&](bool) { order.push_back(2); });
  });
  // A listener that hangs the link shows up as a search that never returns.
  auto search = std::async(std::launch::async, [&] { return link->FindDevice().opened; });
  // A hung search cannot be abandoned, because the future of std::async waits for its task when
  // destroyed; _Exit ends the process without running destructors.
  if (search.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
    std::fputs("the open listeners hang the link\n", stderr);
    std::_Exit(1);
  }
  ASSERT_TRUE(search.get());
  link->Close();
  EXPECT_EQ(order, (std::vector<int>{1, 2}));   // the new one hears the next change, the removed one not
}

TEST(Models, ProductStringToIndex) {
  // Each model name maps back to its own index, for indexes 1 to 10.
  for (uint8_t i = 1; i <= 10; ++i) EXPECT_EQ(ModelIndexFromProduct(QLatin1String(ModelName(i))), i);
  EXPECT_EQ(ModelIndexFromProduct("lumkey-serton"), 10);
  // There is no trimming: a trailing space gives 0, the index for no model.
  EXPECT_EQ(ModelIndexFromProduct("Lum-Ser "), 0);
  EXPECT_EQ(ModelIndexFromProduct(""), 0);
  EXPECT_STREQ(ModelName(0), "");
}

TEST(Models, GatingTableOfAllTenModels) {
  // Rows of the device's model table: E enabled, D disabled, U unchecked, C checked.
  const char* rows[9] = {
      "EDDEEEEEEE",  // 1020
      "UUUEEEEUUU",  // 1070
      "DDDEEEEDDD",  // 1045
      "UUEUUEEUEE",  // 1071
      "UCCUEUEEUE",  // 1072
      "EUUEEEEEEE",  // 1073
      "CUUCCCCCCC",  // 1074
      "EDDEEEEEEE",  // 1102
      "EDDEEEEEEE",  // 1103
  };
  const int ids[9] = {1020, 1070, 1045, 1071, 1072, 1073, 1074, 1102, 1103};
  for (uint8_t model = 1; model <= 10; ++model) {
    const auto gates = ModelFeatures(model);
    ASSERT_EQ(gates.size(), 9u);
    for (int row = 0; row < 9; ++row) {
      SCOPED_TRACE(testing::Message() << "model " << int(model) << " control " << ids[row]);
      EXPECT_EQ(gates[row].controlId, ids[row]);
      const char want = rows[row][model - 1];
      // The gate's numeric value indexes into "EDUC", so its values must run enabled, disabled,
      // unchecked, checked from 0.
      const char got = "EDUC"[static_cast<int>(gates[row].gate)];
      EXPECT_EQ(got, want);
    }
  }
  // Indexes outside 1 to 10 give no gates at all.
  EXPECT_TRUE(ModelFeatures(0).empty());
  EXPECT_TRUE(ModelFeatures(11).empty());
}

// ---- exchanges ---------------------------------------------------------------

struct ExchangeFixture : LinkFixture {
  void SetUp() override {
    LinkFixture::SetUp();
    transport->SetInterfaces({FamilyInterface("p1", "Lum-Ser")});
    ASSERT_TRUE(link->FindDevice().opened);
  }
};

TEST_F(ExchangeFixture, RequestWritesTheFrameAndAcceptsTheMatchingAnswer) {
  // The responder answers each written report with the response code of the command in byte 1.
  transport->SetResponder([](const Report& w) {
    return std::vector<Message>{Answer(ResponseCode(w[1]), {0x00, 0x07})};
  });
  const uint8_t payload[] = {0x02};
  const Reply r = link->Request(CMD_SHOW_SCENE, payload, 1);
  ASSERT_EQ(transport->written().size(), 1u);
  const Report w = transport->written()[0];
  // Byte 0 is the report id, then come code, length and payload; the checksum takes bytes 63 and
  // 64 of the 65-byte report.
  EXPECT_EQ(w[0], 0);
  EXPECT_EQ(w[1], 0x39);
  EXPECT_EQ(w[2], 1);
  EXPECT_EQ(w[3], 0x02);
  EXPECT_EQ(w[63], 0x9C);
  EXPECT_EQ(w[64], 0x21);
  EXPECT_TRUE(r.valid());
  EXPECT_EQ(r.status(), 0);
  // Payload byte 0 is the status; byte 1 is the 0x07 the responder sent.
  EXPECT_EQ(r.payload()[1], 0x07);
  EXPECT_EQ(r.ReadError(), 0);
}

TEST_F(ExchangeFixture, AnswersThatFailTheCheck) {
  Message damaged = Answer(0xA2, {0});
  damaged[64] ^= 0xFF;
  Message foreign = Answer(0xA1, {0});
  Message overlong = Answer(0xA2, {0});
  overlong[2] = 200;
  struct Case {
    const char* name;
    Message answer;
    bool checksumOk, codeOk;
    int error;
  };
  // A length above 60 counts as a checksum failure (error 4), while a wrong response code gives
  // error 3.
  const Case cases[] = {
      {"damaged checksum", damaged, false, true, 4},
      {"foreign code", foreign, true, false, 3},
      {"length above 60", overlong, false, true, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The failing answer decides: a good one behind it is not read.
    transport->SetResponder([&](const Report&) { return std::vector<Message>{c.answer, Answer(0xA2, {0})}; });
    const Reply r = link->Request(CMD_READ_SERIAL, {}, 3);
    EXPECT_TRUE(r.complete());
    EXPECT_FALSE(r.valid());
    EXPECT_EQ(r.checksumOk, c.checksumOk);
    EXPECT_EQ(r.codeOk, c.codeOk);
    EXPECT_EQ(r.ReadError(), c.error);
    // The answer left behind is dropped before the next request is sent: that
    // request sees only its own answer.
    transport->SetResponder([&](const Report&) { return std::vector<Message>{Answer(0xA4, {0})}; });
    const Reply next = link->Request(CMD_READ_SWITCH, {}, 1);
    EXPECT_TRUE(next.valid());
  }
}

TEST_F(ExchangeFixture, CheckResponseOnTheSharedInputReport) {
  Message good = Answer(0xE3, {0});
  Message shortGood = good;
  // A 64-byte report fails even with the good answer's bytes; only a full 65-byte report passes.
  shortGood.resize(64);
  Message damaged = good;
  damaged[63] ^= 0x80;
  Message foreign = Answer(0xE5, {0});
  Message overlong = good;
  overlong[2] = 61;
  const struct {
    const char* name;
    Message m;
    bool ok;
  } cases[] = {{"good", good, true},         {"64 bytes", shortGood, false}, {"damaged", damaged, false},
               {"foreign", foreign, false},  {"length 61", overlong, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    transport->Queue(c.m);
    // Each Exchange reads one queued report: ReadFrame returns the bytes that arrived, and
    // CheckResponse judges them against the response code of the given command.
    DeviceLink::Exchange ex(*link);
    EXPECT_EQ(ex.ReadFrame(), static_cast<int>(c.m.size()));
    EXPECT_EQ(ex.CheckResponse(CMD_RESTART), c.ok);
  }
  DeviceLink::Exchange ex(*link);
  EXPECT_EQ(ex.ReadFrame(), 0);   // nothing more: a time-out
  EXPECT_FALSE(ex.CheckResponse(CMD_RESTART));
}

// The 40-byte report counts as no answer, so with two attempts the full answer behind it is read,
// giving status 0x0F.
TEST_F(ExchangeFixture, ShortReportsAreNoAnswerAndTheNextAttemptFollows) {
  Message shortOk = Answer(0xE5, {0x10});
  shortOk.resize(40);   // the bytes of a good answer, but a short report
  transport->SetResponder([&](const Report&) { return std::vector<Message>{shortOk, Answer(0xE5, {0x0F})}; });
  Reply r = link->Request(CMD_READ_MODE, {}, 2);
  EXPECT_TRUE(r.valid());
  EXPECT_EQ(r.status(), 0x0F);

  transport->SetResponder([&](const Report&) { return std::vector<Message>{shortOk}; });
  r = link->Request(CMD_READ_MODE, {}, 1);
  // With one attempt only the short report arrives: nothing counts as transferred, and the read
  // error is 5.
  EXPECT_FALSE(r.complete());
  EXPECT_EQ(r.transferred, 0);
  EXPECT_EQ(r.ReadError(), 5);
}

TEST_F(ExchangeFixture, KeepGoingEndsTheAttemptsEarly) {
  int asked = 0;
  // The request stops once the callback returns false. It does so on its third call (3 < 3), so
  // asked ends at 3 though 200 attempts were allowed.
  const Reply r = link->Request(CMD_READ_MODE, {}, 200, [&] { return ++asked < 3; });
  EXPECT_FALSE(r.complete());
  EXPECT_EQ(asked, 3);
}

TEST_F(ExchangeFixture, AwaitReadsWithoutSendingAndSendReadsNothing) {
  // Send writes code 0x64 and reads nothing; Await then reads the queued 0xD4 answer and writes
  // nothing, so one report stays written.
  link->Send(CMD_ENTER_IAP, {});
  EXPECT_EQ(transport->writtenCodes(), std::vector<uint8_t>{0x64});
  transport->Queue(Answer(0xD4, {2, 0, 5}));
  const Reply r = link->Await(CMD_UPGRADE_DATA, 3);
  EXPECT_TRUE(r.valid());
  EXPECT_EQ(r.status(), 2);
  EXPECT_EQ(transport->written().size(), 1u);
}

TEST_F(ExchangeFixture, ExchangeAfterRemovalFailsWithoutAnswer) {
  transport->SetResponder([](const Report& w) { return std::vector<Message>{Answer(ResponseCode(w[1]), {0})}; });
  ASSERT_TRUE(link->OnRemoved("p1"));
  // The responder would answer, but after removal even five attempts give no complete reply.
  const Reply r = link->Request(CMD_RESTART, {}, 5);
  EXPECT_FALSE(r.complete());
}

TEST_F(ExchangeFixture, ConcurrentExchangesDoNotInterleave) {
  // Each answer echoes the request's payload byte; with the exchange lock held
  // from send to read, every thread gets the answer to its own request.
  transport->SetResponder([](const Report& w) {
    return std::vector<Message>{Answer(ResponseCode(w[1]), {0, w[3]})};
  });
  std::atomic<int> mismatches{0};
  // Each thread tags its 200 requests with its own payload byte; an invalid reply or a foreign
  // echo counts as a mismatch.
  auto run = [&](uint8_t tag) {
    for (int i = 0; i < 200; ++i) {
      const uint8_t p[] = {tag};
      const Reply r = link->Request(CMD_READ_ID, p, 1);
      if (!r.valid() || r.payload()[1] != tag) ++mismatches;
    }
  };
  std::thread a(run, 1), b(run, 2);
  a.join();
  b.join();
  EXPECT_EQ(mismatches.load(), 0);
}

}  // namespace
}  // namespace dalvo
