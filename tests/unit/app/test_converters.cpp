#include <gtest/gtest.h>

#include "app/converters.h"
#include "app/skins.h"
#include "common/ansi_codec.h"

namespace dalvo {
namespace {

TEST(DecimalToHex, WidthFollowsTheValue) {
  const struct { const char* in; const char* out; } cases[] = {
      {"", "00"},           {"255", "FF"},          {"256", "0100"},
      {"65535", "FFFF"},    {"65536", "010000"},    {"16777216", "01000000"},
      {"4294967296", "7FFFFFFF"},                   // beyond the signed range: clamped
      {"  42abc", "2A"},    {"-1", "FFFFFFFF"},     {"+16", "10"},
      {"x12", "00"},        {"-99999999999", "80000000"},
  };
  for (const auto& c : cases) EXPECT_EQ(DecimalTextToHex(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

TEST(TextCode, AsciiAndGbk) {
  SetAnsiCodePageName(QStringLiteral("GBK"));
  EXPECT_EQ(TextToCodeHex(QStringLiteral("A1")), QStringLiteral("41 31 "));
  EXPECT_EQ(TextToCodeHex(QStringLiteral("禾岚512")), QStringLiteral("BACC E1B0 35 31 32 "));
  EXPECT_EQ(TextToCodeHex(QString()), QString());
}

TEST(TextCode, SingleBytePagePairsHighBytesWithTheNext) {
  SetAnsiCodePageName(QStringLiteral("windows-1252"));
  EXPECT_EQ(TextToCodeHex(QStringLiteral("é1")), QStringLiteral("E931 "));
  // A high byte at the very end pairs with the terminating zero.
  EXPECT_EQ(TextToCodeHex(QStringLiteral("1é")), QStringLiteral("31 E900 "));
  SetAnsiCodePageName(QStringLiteral("GBK"));
}

TEST(TextCode, UnconvertibleCharactersDoNotFail) {
  SetAnsiCodePageName(QStringLiteral("GBK"));
  // An emoji has no GBK form: it shows as '?' and the rest converts.
  EXPECT_EQ(TextToCodeHex(QStringLiteral("A\U0001F600B")), QStringLiteral("41 3F 42 "));
}

// Windows converts by code page number: the names the tool and its tests use,
// "System" for the system's page, and names it cannot map.
TEST(TextCode, CodePageNamesMapToWindowsNumbers) {
  const std::pair<const char*, int> cases[] = {
      {"GBK", 936},       {"gb2312", 936},  {"windows-1252", 1252}, {"CP1252", 1252}, {"ms936", 936},
      {"UTF-8", 65001},   {"System", 0},    {"Big5", 950},          {"KOI8-R", -1},   {"cp", -1},
      {"windows-0", -1},  {"cp70000", -1},  {"windows-12x", -1},    {"", -1}};
  for (const auto& [name, page] : cases) EXPECT_EQ(WindowsCodePage(QString::fromLatin1(name)), page) << name;
}

TEST(Skins, WordsAreExactAndCaseSensitive) {
  EXPECT_EQ(SkinFromText("GRAY"), 0);
  EXPECT_EQ(SkinFromText("BLACK"), 1);
  EXPECT_EQ(SkinFromText("GREEN"), 2);
  EXPECT_EQ(SkinFromText("BLUE"), 3);
  EXPECT_EQ(SkinFromText("gray"), 3);
  EXPECT_EQ(SkinFromText("Gray"), 3);
  EXPECT_EQ(SkinFromText(""), 3);
  EXPECT_EQ(SkinBackground(3), QColor(204, 255, 255));
  EXPECT_EQ(SkinBackground(1), QColor(64, 64, 64));
  EXPECT_EQ(SkinBackground(2), QColor(204, 255, 153));
  EXPECT_FALSE(SkinBackground(0).isValid());
}

}  // namespace
}  // namespace dalvo
