/*
 * Tests the code-page conversion: ToAnsi encodes text in the code page chosen by
 * SetAnsiCodePageName and reports through its flag whether every character fitted, and FromAnsi
 * decodes bytes back to text. The fixture saves the process-wide code-page name before each test
 * and restores it afterwards, so one test's choice does not carry into the next. The second test
 * checks the GBK conversion against Qt's own GBK converter.
 */
#include <gtest/gtest.h>

#include <QStringDecoder>
#include <QStringEncoder>

#include "common/ansi_codec.h"

namespace dalvo {
namespace {

class AnsiCodec : public ::testing::Test {
 protected:
  void SetUp() override { saved_ = AnsiCodePageName(); }
  void TearDown() override { SetAnsiCodePageName(saved_); }
  QString saved_;
};

TEST_F(AnsiCodec, EncodesAndDecodesTheCodePage) {
  struct Case {
    const char* codePage;
    const char* text;   // UTF-8
    const char* hex;
    bool ok;
  } cases[] = {
      {"GBK", "禾岚512", "BACCE1B0353132", true},
      {"GBK", "€", "80", true},
      {"GBK", "", "", true},
      // A character GBK lacks is '?', the rest still converts.
      {"GBK", "灯😀1", "B5C63F31", false},
      {"windows-1252", "café €", "636166E92080", true},
      {"US-ASCII", "é!", "3F21", false},
      {"UTF-8", "禾", "E7A6BE", true},
      {"Shift_JIS", "ｱ", "B1", true},
  };
  for (const auto& c : cases) {
    SetAnsiCodePageName(QString::fromLatin1(c.codePage));
    const QString text = QString::fromUtf8(c.text);
    // The flag starts as the opposite of the expected value, so a ToAnsi that never sets it fails
    // the check.
    bool ok = !c.ok;
    EXPECT_EQ(ToAnsi(text, &ok).toHex().toUpper(), QByteArray(c.hex)) << c.codePage << " " << c.text;
    EXPECT_EQ(ok, c.ok) << c.codePage << " " << c.text;
    if (c.ok) {
      EXPECT_EQ(FromAnsi(QByteArray::fromHex(c.hex)), text) << c.codePage << " " << c.text;
    }
  }
}

// The device's texts and the tool's files were converted by Qt's GBK before:
// every character of the Basic Multilingual Plane still gives the same bytes,
// and every one- and two-byte sequence the same text.
TEST_F(AnsiCodec, GbkAgreesWithQtsConverter) {
  SetAnsiCodePageName(QStringLiteral("GBK"));
  ASSERT_TRUE(QStringEncoder("GBK").isValid());
  int differ = 0;
  auto report = [&](const QByteArray& what, const QByteArray& ours, const QByteArray& theirs) {
    if (++differ <= 10) ADD_FAILURE() << what.toStdString() << ": " << ours.toStdString() << " against " << theirs.toStdString();
  };
  for (char32_t u = 0x20; u < 0x10000; ++u) {
    // Surrogate code points are skipped because a lone one encodes no character.
    if (u >= 0xD800 && u < 0xE000) continue;
    const QString s(QChar(static_cast<char16_t>(u)));
    bool ok = false;
    const QByteArray ours = ToAnsi(s, &ok);
    QStringEncoder enc("GBK", QStringConverter::Flag::Stateless);
    const QByteArray theirs = enc.encode(s);
    // A difference is either disagreement on acceptance (ours succeeds where Qt reports an error,
    // or the reverse) or different bytes for an accepted character. Only the first ten differences
    // are printed, but all of them are counted.
    if (ok == enc.hasError() || (ok && ours != theirs))
      report("U+" + QByteArray::number(static_cast<uint>(u), 16), ours.toHex(), theirs.toHex());
  }
  for (int lead = 0; lead < 256; ++lead) {
    // Trail -1 stands for the lead byte alone, so each lead byte is tried by itself and then
    // followed by every possible trail byte.
    for (int trail = -1; trail < 256; ++trail) {
      QByteArray bytes(1, static_cast<char>(lead));
      if (trail >= 0) bytes += static_cast<char>(trail);
      const QString ours = FromAnsi(bytes);
      const QString theirs = QStringDecoder("GBK").decode(bytes);
      if (ours != theirs) report(bytes.toHex(), ours.toUtf8(), theirs.toUtf8());
    }
  }
  EXPECT_EQ(differ, 0);
}

}  // namespace
}  // namespace dalvo
