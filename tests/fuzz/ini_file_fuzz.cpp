// INI files: any bytes load (up to the size limit); a key given twice is
// reported where a look-up finds it; a save of an unchanged document writes the
// file back as it was; a value set, saved and read again reads back, and the
// rest of the document reads back as it was before the save.
#include <array>

#include "common/ini_file.h"
#include "fuzz_support.h"

using namespace dalvo;

namespace {

const std::array<const char*, 4> kSections = {"SETUP", "DEVICE", "CMD_LIST", "Fuzz Section"};
const std::array<const char*, 5> kKeys = {"Skin", "VendorText", "CmdLine1", "Note32", "New Key"};
constexpr char kValueChars[] = "ABCxyz0189 _-.,:/()";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Input in(data, size);
  const uint8_t pick = in.Byte();
  const QString section = QString::fromLatin1(kSections[pick % kSections.size()]);
  const QString key = QString::fromLatin1(kKeys[pick / kSections.size() % kKeys.size()]);
  QString value;
  for (int n = in.Byte() % 32; n > 0; --n) value += QLatin1Char(kValueChars[in.Byte() % (sizeof kValueChars - 1)]);
  const size_t fileSize = in.left();
  const uint8_t* file = data + (size - fileSize);

  const QString original = fuzz::ScratchPath("original.ini");
  const QString saved = fuzz::ScratchPath("saved.ini");
  fuzz::WriteBytes(original, file, fileSize);
  bool ok = false;
  IniFile ini = IniFile::Load(original, &ok);
  FUZZ_CHECK(ok);
  const IniFile::Encoding encoding = ini.encoding();
  // A key given twice is reported in the section a look-up finds.
  if (const auto twice = ini.FindDuplicate(); twice && !twice->key.isEmpty())
    FUZZ_CHECK(ini.Has(twice->section, twice->key));

  // Unchanged: the same bytes (8-bit files) or the same text (UTF-16, where
  // bytes that do not decode are written as the replacement character).
  FUZZ_CHECK(ini.Save(saved));
  const QByteArray written = fuzz::ReadBytes(saved);
  if (encoding == IniFile::Encoding::Ansi || encoding == IniFile::Encoding::Utf8Bom) {
    FUZZ_CHECK(written == QByteArray(reinterpret_cast<const char*>(file), static_cast<qsizetype>(fileSize)));
  } else {
    const IniFile again = IniFile::Load(saved);
    FUZZ_CHECK(again.encoding() == encoding && again.ToText() == ini.ToText());
  }

  ini.Set(section, key, value);
  FUZZ_CHECK(ini.Get(section, key) == value.trimmed());
  FUZZ_CHECK(ini.Save(saved));
  const IniFile reread = IniFile::Load(saved, &ok);
  FUZZ_CHECK(ok && reread.encoding() == encoding);
  FUZZ_CHECK(reread.Has(section, key));
  FUZZ_CHECK(reread.Get(section, key) == value.trimmed());
  FUZZ_CHECK(reread.ToText() == ini.ToText());
  return 0;
}
