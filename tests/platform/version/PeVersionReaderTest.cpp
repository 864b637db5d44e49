// Our PE version-resource reader: on DLLs built from resource scripts, and on hand-made images
// whose headers, resource tree and version blocks are broken on purpose.

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "platform/version/PeVersionReader.h"

namespace {

using version::Bytes;
using Image = std::vector<std::uint8_t>;

std::string fixture(const std::string& name) {
  return std::string(FERROWICK_VERSION_FIXTURES) + "/" + name;
}

// ---- DLLs built by windres and the mingw linker ------------------------------------------

struct FixtureCase {
  const char* file;  // without ".dll"; each is built as 32-bit and 64-bit (suffix 64)
  const char* name;
  const char* expected;
};

void PrintTo(const FixtureCase& c, std::ostream* os) {
  *os << c.file << " " << c.name;
}

class BuiltFixture : public ::testing::TestWithParam<std::tuple<FixtureCase, const char*>> {};

TEST_P(BuiltFixture, GivesTheStringOfTheFirstTranslation) {
  const auto& [c, suffix] = GetParam();
  const std::string path = fixture(std::string(c.file) + suffix + ".dll");
  ASSERT_TRUE(version::readHostFile(path)) << "missing fixture " << path;
  EXPECT_EQ(version::versionStringOfHostFile(path, c.name), c.expected);
}

const FixtureCase kFixtureCases[] = {
    {"several", "ProductName", "Erstes Produkt"},  // first of two translations only
    {"several", "CompanyName", "Erste Firma"},
    {"several", "productname", "Erstes Produkt"},  // keys compare without regard to case
    {"several", "Comments", ""},                   // present but empty
    {"several", "LegalCopyright", ""},             // absent
    {"notable", "ProductName", ""},                // no translation table
    {"noblock", "ProductName", ""},                // no block for the first translation
    {"noblock", "CompanyName", ""},
    {"noversion", "ProductName", ""},  // no version resource at all
    {"unicode", "ProductName", "Caf\xC3\xA9 \xE2\x98\x95 \xF0\x9D\x84\x9E"},  // UTF-16 to UTF-8
    {"unicode", "CompanyName", "M\xC3\xBCller & S\xC3\xB8n"},  // block key in lower case
    {"languages", "ProductName", "English Product"},           // of two languages, English
};

INSTANTIATE_TEST_SUITE_P(Fixtures, BuiltFixture,
                         ::testing::Combine(::testing::ValuesIn(kFixtureCases),
                                            ::testing::Values("", "64")),
                         [](const auto& info) {
                           const FixtureCase& c = std::get<0>(info.param);
                           std::string n = std::string(c.file) + std::get<1>(info.param) + "_" +
                                           std::to_string(info.index);
                           return n;
                         });

TEST(BuiltFixtureDamage, EveryTruncationGivesTheWholeStringOrNothing) {
  for (const char* file : {"several.dll", "several64.dll"}) {
    auto image = version::readHostFile(fixture(file));
    ASSERT_TRUE(image);
    const std::u16string whole = version::versionStringFromImage(*image, "ProductName");
    ASSERT_EQ(whole, u"Erstes Produkt");
    for (std::size_t n = 0; n < image->size(); ++n) {
      const std::u16string got =
          version::versionStringFromImage(Bytes(image->data(), n), "ProductName");
      ASSERT_TRUE(got.empty() || got == whole) << file << " cut at " << n;
    }
  }
}

// ---- Hand-made images --------------------------------------------------------------------

void put16(Image& b, std::size_t at, std::uint16_t v) {
  if (b.size() < at + 2) b.resize(at + 2);
  b[at] = v & 0xFF;
  b[at + 1] = v >> 8;
}
void put32(Image& b, std::size_t at, std::uint32_t v) {
  put16(b, at, v & 0xFFFF);
  put16(b, at + 2, v >> 16);
}
void align(Image& b) {
  while (b.size() % 4) b.push_back(0);
}

// One block of a version resource: key, value (text or bytes) and children.
struct Node {
  std::u16string key;
  bool text = false;
  std::u16string textValue;  // with its terminating zero when `text`
  Image binaryValue;
  std::vector<Node> children;
};

Image encode(const Node& n) {
  Image b(6, 0);
  for (char16_t c : n.key) put16(b, b.size(), c);
  put16(b, b.size(), 0);
  align(b);
  if (n.text) {
    for (char16_t c : n.textValue) put16(b, b.size(), c);
    put16(b, 2, static_cast<std::uint16_t>(n.textValue.size()));
    put16(b, 4, 1);
  } else {
    b.insert(b.end(), n.binaryValue.begin(), n.binaryValue.end());
    put16(b, 2, static_cast<std::uint16_t>(n.binaryValue.size()));
  }
  for (const Node& child : n.children) {
    align(b);
    Image c = encode(child);
    b.insert(b.end(), c.begin(), c.end());
  }
  put16(b, 0, static_cast<std::uint16_t>(b.size()));
  return b;
}

Node str(std::u16string key, std::u16string value) {
  Node n{std::move(key), true, std::move(value)};
  n.textValue.push_back(0);
  return n;
}

Image translations(std::initializer_list<std::pair<std::uint16_t, std::uint16_t>> entries) {
  Image b;
  for (auto [lang, cp] : entries) {
    put16(b, b.size(), lang);
    put16(b, b.size(), cp);
  }
  return b;
}

// VS_VERSIONINFO with one translation (0409, 04E4) and its strings.
Node standardInfo() {
  Node table{u"040904E4"};
  table.children = {str(u"CompanyName", u"Hand Made Ltd"), str(u"ProductName", u"Hand Tool")};
  Node sfi{u"StringFileInfo"};
  sfi.children = {table};
  Node trans{u"Translation"};
  trans.binaryValue = translations({{0x0409, 0x04E4}});
  Node vfi{u"VarFileInfo"};
  vfi.children = {trans};
  Node root{u"VS_VERSION_INFO"};
  root.binaryValue = Image(52, 0);  // the fixed file information, not read here
  root.children = {sfi, vfi};
  return root;
}

// Where the hand-made image keeps its parts (file offsets).
constexpr std::size_t kPe = 0x40;
constexpr std::size_t kCoff = kPe + 4;
constexpr std::size_t kOptional = kCoff + 20;
constexpr std::size_t kRsrc = 0x200;  // raw data of the one section, at RVA 0x1000
constexpr std::uint32_t kRsrcRva = 0x1000;
constexpr std::size_t kTypeDir = kRsrc + 0x00;
constexpr std::size_t kNameDir = kRsrc + 0x18;
constexpr std::size_t kLangDir = kRsrc + 0x30;
constexpr std::size_t kDataEntry = kRsrc + 0x48;
constexpr std::size_t kBlock = kRsrc + 0x58;

std::size_t sectionHeader(bool pe32plus) {
  return kOptional + (pe32plus ? 240 : 224);
}

Image makeImage(const Image& block, bool pe32plus = false) {
  Image b(kBlock, 0);
  b[0] = 'M';
  b[1] = 'Z';
  put32(b, 0x3C, kPe);
  put32(b, kPe, 0x00004550);
  put16(b, kCoff, pe32plus ? 0x8664 : 0x14C);
  put16(b, kCoff + 2, 1);
  put16(b, kCoff + 16, pe32plus ? 240 : 224);
  put16(b, kOptional, pe32plus ? 0x20B : 0x10B);
  const std::size_t dirs = kOptional + (pe32plus ? 112 : 96);
  put32(b, dirs - 4, 16);
  const std::uint32_t rsrcSize = static_cast<std::uint32_t>(kBlock - kRsrc + block.size());
  put32(b, dirs + 2 * 8, kRsrcRva);
  put32(b, dirs + 2 * 8 + 4, rsrcSize);
  const std::size_t sh = sectionHeader(pe32plus);
  std::memcpy(&b[sh], ".rsrc", 5);
  put32(b, sh + 8, rsrcSize);
  put32(b, sh + 12, kRsrcRva);
  put32(b, sh + 16, rsrcSize);
  put32(b, sh + 20, kRsrc);
  // Three directory levels, one ID entry each: type 16, name 1, language 0x409.
  put16(b, kTypeDir + 14, 1);
  put32(b, kTypeDir + 16, 16);
  put32(b, kTypeDir + 20, 0x80000000u | (kNameDir - kRsrc));
  put16(b, kNameDir + 14, 1);
  put32(b, kNameDir + 16, 1);
  put32(b, kNameDir + 20, 0x80000000u | (kLangDir - kRsrc));
  put16(b, kLangDir + 14, 1);
  put32(b, kLangDir + 16, 0x409);
  put32(b, kLangDir + 20, kDataEntry - kRsrc);
  put32(b, kDataEntry, kRsrcRva + (kBlock - kRsrc));
  put32(b, kDataEntry + 4, static_cast<std::uint32_t>(block.size()));
  b.insert(b.end(), block.begin(), block.end());
  return b;
}

std::u16string product(const Image& image) {
  return version::versionStringFromImage(image, "ProductName");
}

TEST(HandMadeImage, ReadsPe32AndPe32Plus) {
  const Image block = encode(standardInfo());
  EXPECT_EQ(product(makeImage(block, false)), u"Hand Tool");
  EXPECT_EQ(product(makeImage(block, true)), u"Hand Tool");
  EXPECT_EQ(version::versionStringFromImage(makeImage(block), "CompanyName"), u"Hand Made Ltd");
}

// A damaged field: where it is, what it is set to, and what the reader must give.
struct Damage {
  const char* what;
  std::size_t at;
  std::uint32_t value;
  int width;  // 2 or 4 bytes
  const char16_t* expected;
};

void PrintTo(const Damage& d, std::ostream* os) {
  *os << d.what;
}

class DamagedImage : public ::testing::TestWithParam<Damage> {};

TEST_P(DamagedImage, GivesNothingOrTheRightString) {
  const Damage& d = GetParam();
  for (bool pe32plus : {false, true}) {
    Image image = makeImage(encode(standardInfo()), pe32plus);
    std::size_t at = d.at;
    if (at == 0) at = sectionHeader(pe32plus) + 20;  // stands for the section's raw offset
    if (d.width == 2)
      put16(image, at, static_cast<std::uint16_t>(d.value));
    else
      put32(image, at, d.value);
    EXPECT_EQ(product(image), d.expected) << d.what << (pe32plus ? " (PE32+)" : " (PE32)");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Headers, DamagedImage,
    ::testing::Values(Damage{"no MZ", 0x00, 0x5A4E, 2, u""},
                      Damage{"PE header far outside", 0x3C, 0xFFFFFFF0u, 4, u""},
                      Damage{"PE header at the end", 0x3C, 0x7FFFFFFFu, 4, u""},
                      Damage{"no PE signature", kPe, 0x00004551, 4, u""},
                      Damage{"unknown optional header", kOptional, 0x0107, 2, u""},
                      Damage{"optional header larger than the file", kCoff + 16, 0xFFFF, 2, u""},
                      Damage{"optional header too short for the directories", kCoff + 16, 90, 2,
                             u""},
                      Damage{"section table beyond the file", kCoff + 2, 0xFFFF, 2, u""},
                      Damage{"no sections", kCoff + 2, 0, 2, u""},
                      Damage{"section raw data beyond the file", 0, 0xFFFFFF00u, 4, u""}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

INSTANTIATE_TEST_SUITE_P(
    ResourceTree, DamagedImage,
    ::testing::Values(
        Damage{"type directory claims 65535 entries", kTypeDir + 14, 0xFFFF, 2, u""},
        Damage{"named entries counted past the end", kTypeDir + 12, 0xFFFF, 2, u""},
        Damage{"type entry points to the root (a loop)", kTypeDir + 20, 0x80000000u, 4, u""},
        Damage{"name entry points to itself", kNameDir + 20, 0x80000018u, 4, u""},
        Damage{"language entry points back to a directory", kLangDir + 20, 0x80000000u, 4, u""},
        Damage{"subdirectory offset far outside", kTypeDir + 20, 0xFFFFFFFFu, 4, u""},
        Damage{"type entry is data, not a directory", kTypeDir + 20, 0x48, 4, u""},
        Damage{"no version type", kTypeDir + 16, 24, 4, u""},
        Damage{"named type entry", kTypeDir + 16, 0x80000010u, 4, u""},
        Damage{"version resource with another name", kNameDir + 16, 2, 4, u""},
        Damage{"data far outside", kDataEntry, 0xFFFFFFF0u, 4, u""},
        Damage{"data size of 4 GiB", kDataEntry + 4, 0xFFFFFFFFu, 4, u""},
        Damage{"data before the section", kDataEntry, 0x10, 4, u""},
        Damage{"other language only: still read", kLangDir + 16, 0x407, 4, u"Hand Tool"}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

// Offsets inside the version block of standardInfo().
std::size_t offsetOfKey(const Image& image, const std::u16string& key) {
  for (std::size_t i = kBlock; i + key.size() * 2 <= image.size(); i += 2) {
    bool match = true;
    for (std::size_t k = 0; k < key.size() && match; ++k)
      match = image[i + 2 * k] == (key[k] & 0xFF) && image[i + 2 * k + 1] == (key[k] >> 8);
    if (match) return i;
  }
  ADD_FAILURE() << "key not found";
  return 0;
}

TEST(DamagedVersionBlock, LengthsThatDoNotFitGiveNothingOrTheRightString) {
  struct Case {
    const char* what;
    const char16_t* key;  // the block whose header is damaged
    int field;            // 0 = wLength, 2 = wValueLength
    std::uint16_t value;
    const char16_t* expected;
  } cases[] = {
      {"root longer than the data", u"VS_VERSION_INFO", 0, 0xFFFF, u"Hand Tool"},
      {"root shorter than its header", u"VS_VERSION_INFO", 0, 4, u""},
      {"root ends inside its key", u"VS_VERSION_INFO", 0, 12, u""},
      {"string table of length zero", u"StringFileInfo", 0, 0, u""},
      {"string table longer than its parent", u"StringFileInfo", 0, 0xFFF0, u""},
      {"language block of length zero", u"040904E4", 0, 0, u""},
      {"company string of length zero stops the walk", u"CompanyName", 0, 0, u""},
      {"string value length past its block", u"ProductName", 2, 0xFFFF, u"Hand Tool"},
      {"string value length of zero", u"ProductName", 2, 0, u"Hand Tool"},
      {"translation of two bytes", u"Translation", 2, 2, u""},
      {"translation value past its block", u"Translation", 2, 0xFFFF, u"Hand Tool"},
  };
  for (const Case& c : cases) {
    Image image = makeImage(encode(standardInfo()));
    const std::size_t header = offsetOfKey(image, c.key) - 6;
    put16(image, header + c.field, c.value);
    EXPECT_EQ(product(image), c.expected) << c.what;
  }
}

TEST(DamagedVersionBlock, TextWithoutTerminatorStopsAtItsBlock) {
  Node root = standardInfo();
  // ProductName is the last string; its zero is dropped and the block ends with its text.
  Node& name = root.children[0].children[0].children[1];
  name.textValue = u"Cut";
  Image image = makeImage(encode(root));
  EXPECT_EQ(product(image), u"Cut");
  // Data after the resource (as in a real file) is not read into the text.
  image.insert(image.end(), {'X', 0, 'Y', 0, 0, 0});
  EXPECT_EQ(product(image), u"Cut");
}

TEST(DamagedVersionBlock, KeyWithoutTerminatorGivesNothing) {
  Image image = makeImage(encode(standardInfo()));
  const std::size_t key = offsetOfKey(image, u"ProductName");
  // Overwrite the key's terminator and everything after it with letters.
  for (std::size_t i = key + 22; i + 1 < image.size(); i += 2) {
    image[i] = 'A';
    image[i + 1] = 0;
  }
  EXPECT_EQ(product(image), u"");
}

TEST(VersionBlockQuery, FollowsTheVersionApiPathRules) {
  const Image block = encode(standardInfo());
  auto text = [&](std::u16string_view path) -> std::u16string {
    auto v = version::queryValue(block, path);
    if (!v) return u"<none>";
    std::u16string s;
    for (std::size_t i = 0; i + 1 < v->value.size(); i += 2)
      s.push_back(static_cast<char16_t>(v->value[i] | (v->value[i + 1] << 8)));
    return s;
  };
  EXPECT_EQ(text(u"\\StringFileInfo\\040904E4\\ProductName"), std::u16string(u"Hand Tool\0", 10));
  EXPECT_EQ(text(u"\\\\stringfileinfo\\\\040904e4\\PRODUCTNAME\\"),
            std::u16string(u"Hand Tool\0", 10));
  EXPECT_EQ(text(u"\\StringFileInfo\\\\ProductName"), u"<none>");  // empty translation part
  EXPECT_EQ(text(u"\\StringFileInfo\\040904E4\\ProductNam"), u"<none>");
  EXPECT_EQ(text(u"\\StringFileInfo\\040904E4\\ProductNameX"), u"<none>");
  auto t = version::queryValue(block, u"\\VarFileInfo\\Translation");
  ASSERT_TRUE(t);
  EXPECT_FALSE(t->text);
  EXPECT_EQ(t->length, 4);
  EXPECT_EQ(Image(t->value.begin(), t->value.end()), translations({{0x0409, 0x04E4}}));
}

TEST(VersionBlockQuery, UsesOnlyTheFirstTranslation) {
  Node root = standardInfo();
  root.children[1].children[0].binaryValue = translations({{0x0407, 0x04B0}, {0x0409, 0x04E4}});
  EXPECT_EQ(version::versionStringFromBlock(encode(root), u"ProductName"), u"");
  Node german{u"040704B0"};
  german.children = {str(u"ProductName", u"Handwerkszeug")};
  root.children[0].children.push_back(german);
  EXPECT_EQ(version::versionStringFromBlock(encode(root), u"ProductName"), u"Handwerkszeug");
}

TEST(VersionBlockQuery, ManySiblingsAreWalkedWithoutRecursion) {
  Node root = standardInfo();
  Node& table = root.children[0].children[0];
  std::vector<Node> many;
  for (int i = 0; i < 3000; ++i) many.push_back(str(u"K" + std::u16string(1, u'a' + i % 26), u"v"));
  many.push_back(table.children[1]);
  table.children = many;
  const Image block = encode(root);
  ASSERT_LT(block.size(), 0x10000u);  // still one valid block
  EXPECT_EQ(version::versionStringFromBlock(block, u"ProductName"), u"Hand Tool");
}

TEST(TranslationKey, EightUpperCaseDigits) {
  EXPECT_EQ(version::translationKey(0x0409, 0x04E4), u"040904E4");
  EXPECT_EQ(version::translationKey(0x0000, 0x0000), u"00000000");
  EXPECT_EQ(version::translationKey(0xABCD, 0xEF01), u"ABCDEF01");
}

TEST(TextConversion, Utf16ToUtf8AndBack) {
  const std::u16string text = u"A\u00e9\u20ac\U0001D11E";
  EXPECT_EQ(version::toUtf8(text), "A\xC3\xA9\xE2\x82\xAC\xF0\x9D\x84\x9E");
  EXPECT_EQ(version::fromUtf8(version::toUtf8(text)), text);
  // Unpaired surrogates and broken sequences become the replacement character.
  EXPECT_EQ(version::toUtf8(std::u16string(1, char16_t(0xD800)) + u"x"), "\xEF\xBF\xBDx");
  EXPECT_EQ(version::toUtf8(std::u16string(1, char16_t(0xDC00))), "\xEF\xBF\xBD");
  EXPECT_EQ(version::fromUtf8("\xC3"), u"\uFFFD");
  EXPECT_EQ(version::fromUtf8("\xC0\xAF"), u"\uFFFD");  // overlong '/'
}

}  // namespace
