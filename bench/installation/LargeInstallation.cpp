#include "bench/installation/LargeInstallation.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <utility>
#include <vector>

#include "platform/installation/Installation.h"
#include "platform/registry/Registry.h"
#include "platform/registry/hive/HiveImageFile.h"

namespace benchinstall {

using reg::hive::ImageKey;

namespace {

using Values = std::vector<std::pair<std::string, reg::RegValue>>;

std::string format(const char* pattern, unsigned long long a, unsigned long long b = 0,
                   unsigned long long c = 0) {
  char buf[256];
  std::snprintf(buf, sizeof buf, pattern, a, b, c);
  return buf;
}

reg::RegValue sz(const std::string& text) {
  return reg::stringValue(REG_SZ, text);
}
reg::RegValue binary(std::vector<std::uint8_t> bytes) {
  return {REG_BINARY, std::move(bytes)};
}

ImageKey key(std::string name, Values values = {}, std::vector<ImageKey> subkeys = {}) {
  return ImageKey{std::move(name), std::move(subkeys), std::move(values)};
}

// `leaf` below the keys of `path` ("a\b"), each of which holds only the next.
ImageKey below(const std::string& path, ImageKey leaf) {
  const auto slash = path.rfind('\\');
  if (slash == std::string::npos) return key(path, {}, {std::move(leaf)});
  return below(path.substr(0, slash), key(path.substr(slash + 1), {}, {std::move(leaf)}));
}

// Text values by name.
Values texts(std::initializer_list<std::pair<const char*, const char*>> values) {
  Values out;
  for (const auto& [name, text] : values) out.emplace_back(name, sz(text));
  return out;
}

// One step of the splitmix64 sequence: a bijection, so distinct inputs give distinct outputs.
std::uint64_t mix(std::uint64_t x) {
  x += 0x9E3779B97F4A7C15ull;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}

std::size_t helperStride(const Shape& s) {
  return s.helpers == 0 ? 1 : std::max<std::size_t>(1, s.classes / s.helpers);
}

// The classes of the other pages' registrations, spread over the registered classes.
std::string pageClass(const Shape& s, unsigned page, std::size_t k) {
  return classId((page * 7919 + k * 104729 + 3) % std::max<std::size_t>(s.classes, 1));
}

ImageKey classKey(std::size_t i) {
  static const char* const models[] = {"Apartment", "Both", "Free"};
  Values server;
  if (i % 7 == 0)
    server.emplace_back(
        "", reg::stringValue(REG_EXPAND_SZ, format("%%SystemRoot%%\\System32\\comp%llu.dll", i)));
  else
    server.emplace_back(
        "", sz(format("C:\\Program Files\\Vendor%03llu\\Product%llu\\component%llu.dll", i % 997,
                      i % 89, i)));
  server.emplace_back("ThreadingModel", sz(models[i % 3]));
  Values values;
  if (i % 13 != 0) values.emplace_back("", sz(format("Component %llu Class", i)));
  return key(classId(i), std::move(values), {key("InprocServer32", std::move(server))});
}

// The start, search and error pages of the browser settings, as a clean system holds them.
ImageKey mainSettings() {
  return key("Main", texts({{"Start Page", "http://portal.example/?src=iehome"},
                            {"Search Page", "http://portal.example/?src=iesearch"},
                            {"Default_Page_URL", "http://portal.example/?src=iehome"},
                            {"Local Page", "C:\\Windows\\System32\\blank.htm"},
                            {"Search Bar", "http://search.example/search/lobby/search.asp"},
                            {"Default_Search_URL", "http://portal.example/?src=iesearch"}}));
}

ImageKey searchUrl() {
  return key("SearchUrl", texts({{"", "http://portal.example/?q=%s&src=iesearch"}}));
}

ImageKey extension(const std::string& id, std::size_t k, bool withClass) {
  Values values;
  if (withClass) values.emplace_back("CLSID", sz("{1FBA04EE-3024-11D2-8F1F-0000F87ABD16}"));
  values.emplace_back("ButtonText", sz(format("Button %llu", k)));
  values.emplace_back("MenuText", sz(format("&Tool %llu", k)));
  values.emplace_back("Exec", sz(format("C:\\Program Files\\Tools\\tool%llu.exe", k)));
  values.emplace_back("Icon", sz(format("C:\\Program Files\\Tools\\tool%llu.exe,101", k)));
  values.emplace_back("Default Visible", sz("Yes"));
  return key(id, std::move(values));
}

ImageKey distributionUnit(const std::string& id, std::size_t k) {
  const std::string folder = "C:\\Windows\\Downloaded Program Files\\";
  Values files;
  files.emplace_back(folder + format("control%llu.ocx", k), sz(""));
  files.emplace_back(folder + format("control%llu.inf", k), sz(""));
  return key(id, {{"", sz(format("Control %llu", k))}, {"InstalledVersion", sz("1,0,0,1")}},
             {key("Contains", {}, {key("Files", std::move(files))}),
              key("DownloadInformation",
                  {{"CODEBASE", sz(format("http://controls.example/control%llu.cab", k))},
                   {"INF", sz(folder + format("control%llu.inf", k))}})});
}

ImageKey softwareHive(const Shape& s) {
  std::vector<ImageKey> classes;
  classes.reserve(s.classes + s.classes / 4 + 2);
  {
    std::vector<ImageKey> clsid;
    clsid.reserve(s.classes);
    for (std::size_t i = 0; i < s.classes; ++i) clsid.push_back(classKey(i));
    classes.push_back(key("CLSID", {}, std::move(clsid)));
  }
  classes.push_back(key(".htm", texts({{"", "htmlfile"}, {"Content Type", "text/html"}})));
  // A ProgID for every fourth class, as installers register them beside the class.
  for (std::size_t i = 0; i < s.classes; i += 4)
    classes.push_back(key(format("Vendor%03llu.Component%llu", i % 997, i),
                          {{"", sz(format("Component %llu Class", i))}},
                          {key("CLSID", {{"", sz(classId(i))}})}));

  std::vector<ImageKey> units, bars, extensions;
  Values toolbars;
  for (std::size_t k = 0; k < s.perPage; ++k) {
    units.push_back(distributionUnit(pageClass(s, 5, k), k));
    bars.push_back(key(pageClass(s, 2, k), {{"BarSize", binary({0x40, 0x01, 0, 0, 0, 0, 0, 0})}}));
    extensions.push_back(extension(pageClass(s, 4, k), k, k + 1 < s.perPage));
    toolbars.emplace_back(pageClass(s, 1, k), k % 2 ? sz("") : binary({0x01, 0x00, 0x00, 0x00}));
  }
  units.push_back(key("NotAControl"));  // no braces: the page leaves it out
  bars.push_back(key("{EFA24E61-B078-11D0-89E4-00C04FC9E26E}"));  // one the page never lists

  std::vector<ImageKey> helpers;
  for (std::size_t i = 0; i < s.helpers; ++i)
    helpers.push_back(i % 2 == 0 ? key(helperClass(s, i), {{"NoExplorer", reg::dwordValue(1)}})
                                 : key(helperClass(s, i)));
  const std::string start = "C:\\ProgramData\\Microsoft\\Windows\\Start Menu";

  return key(
      "ROOT", {},
      {key("Classes", {}, std::move(classes)),
       key("Microsoft", {},
           {below("Code Store Database", key("Distribution Units", {}, std::move(units))),
            key("Internet Explorer", {},
                {key("AboutURLs",
                     texts({{"blank", "res://mshtml.dll/blank.htm"},
                            {"DesktopItemNavigationFailure", "res://shdoclc.dll/navcancl.htm"},
                            {"NavigationCanceled", "res://shdoclc.dll/navcancl.htm"},
                            {"NavigationFailure", "res://shdoclc.dll/navcancl.htm"},
                            {"OfflineInformation", "res://shdoclc.dll/offcancl.htm"},
                            {"PostNotCached", "res://mshtml.dll/repost.htm"}})),
                 key("Explorer Bars", {}, std::move(bars)),
                 key("Extensions", {}, std::move(extensions)), mainSettings(),
                 key("Search",
                     texts({{"CustomizeSearch",
                             "http://assistant.example/{SUB_RFC1766}/srchasst/srchcust.htm"},
                            {"SearchAssistant",
                             "http://assistant.example/{SUB_RFC1766}/srchasst/srchasst.htm"}})),
                 searchUrl(), key("Toolbar", std::move(toolbars))}),
            below("Windows\\CurrentVersion",
                  key("Explorer", {},
                      {key("Browser Helper Objects", {}, std::move(helpers)),
                       key("Shell Folders",
                           {{"Common Start Menu", sz(start)},
                            {"Common Programs", sz(start + "\\Programs")},
                            {"Common Startup", sz(start + "\\Programs\\Startup")}})}))})});
}

ImageKey userHive(const Shape& s) {
  std::vector<ImageKey> blockedHelpers;
  for (std::size_t i = 0; i < std::max<std::size_t>(1, s.helpers / 100); ++i)
    blockedHelpers.push_back(
        key(classId((i * helperStride(s) + 1) % std::max<std::size_t>(s.classes, 1)),
            {{"NoExplorer", reg::dwordValue(1)}}));
  const auto quarantine = [](const char* kind, const char* root, std::vector<ImageKey> keys,
                             Values values = {}) {
    return key(kind, {}, {key(root, std::move(values), std::move(keys))});
  };
  ImageKey blocked =
      key("Blocked", {},
          {quarantine("bhos", "HKEY_LOCAL_MACHINE", std::move(blockedHelpers)),
           quarantine("toolbars", "HKEY_LOCAL_MACHINE", {},
                      {{pageClass(s, 1, s.perPage), binary({0x01, 0x00, 0x00, 0x00})}}),
           quarantine("explorerbars", "HKEY_CURRENT_USER", {key(pageClass(s, 3, s.perPage))}),
           quarantine("extramenus", "hkey_current_user",
                      {key("Send to &Blocked Tool",
                           {{"", sz("res://C:\\Program Files\\Blocked\\menu.dll/send.htm")}})}),
           quarantine("extrabuttons", "HKEY_LOCAL_MACHINE",
                      {extension(pageClass(s, 4, s.perPage), s.perPage, true)}),
           quarantine("activex", "HKEY_LOCAL_MACHINE",
                      {distributionUnit(pageClass(s, 5, s.perPage), s.perPage)})});

  std::vector<ImageKey> bars, menus;
  for (std::size_t k = 0; k < s.perPage; ++k) {
    bars.push_back(key(pageClass(s, 3, k)));
    menus.push_back(
        key(format("&Send to Tool %llu", k),
            {{"", sz(format("res://C:\\Program Files\\Tools\\menu%llu.dll/send.htm", k))},
             {"Contexts", reg::dwordValue(0x22)}}));
  }
  const std::string start = "C:\\Users\\User\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu";

  std::vector<ImageKey> software{
      key("Harwenn", {},
          {key("Tollery", {},
               {// The suite's settings as the program leaves them after its first run.
                key("Settings",
                    {{"BackupsMax", reg::dwordValue(60)}, {"BackupsDelete", reg::dwordValue(1)}}),
                key("Ferrowick", {}, {std::move(blocked)})})}),
      key("Microsoft", {},
          {key("Internet Explorer", {},
               {key("Explorer Bars", {}, std::move(bars)), mainSettings(),
                key("MenuExt", {}, std::move(menus)), searchUrl()}),
           below("Windows\\CurrentVersion\\Explorer",
                 key("Shell Folders", {{"Start Menu", sz(start)},
                                       {"Programs", sz(start + "\\Programs")},
                                       {"Startup", sz(start + "\\Programs\\Startup")}}))})};
  // Other software's settings, about a twentieth of the machine hive.
  const std::size_t apps = s.classes / 16;
  for (std::size_t v = 0; v * 25 < apps; ++v) {
    std::vector<ImageKey> vendor;
    for (std::size_t a = v * 25; a < std::min(apps, v * 25 + 25); ++a)
      vendor.push_back(
          key(format("Application%02llu", a % 25),
              {{"InstallPath", sz(format("C:\\Program Files\\Vendor%04llu\\App%llu", v, a))},
               {"Version", sz(format("%llu.%llu", a % 9, a % 31))},
               {"Flags", reg::dwordValue(static_cast<std::uint32_t>(a))},
               {"WindowPlacement",
                binary(std::vector<std::uint8_t>(44, static_cast<std::uint8_t>(a)))}}));
    software.push_back(key(format("Vendor%04llu", v), {}, std::move(vendor)));
  }
  return key("ROOT", {}, {key("Software", {}, std::move(software))});
}

ImageKey userClassesHive(const Shape& s) {
  std::vector<ImageKey> clsid;
  // Every twentieth helper object's class is registered for the user too, and wins.
  for (std::size_t i = 0; i < s.helpers; i += 20)
    if (helperRegistered(i))
      clsid.push_back(key(
          helperClass(s, i), {{"", sz(format("Per-user Helper %llu", i))}},
          {key("InprocServer32",
               {{"", sz(format("C:\\Users\\User\\AppData\\Local\\Helper%llu\\helper.dll", i))}})}));
  for (std::size_t i = 0; i < s.classes / 200; ++i)
    clsid.push_back(
        key(classId(s.classes + s.helpers + i), {},
            {key("InprocServer32",
                 {{"", sz(format("C:\\Users\\User\\AppData\\Local\\Apps\\app%llu.dll", i))}})}));
  Values cache;
  for (std::size_t i = 0; i < std::min<std::size_t>(2000, s.classes / 400); ++i)
    cache.emplace_back(
        format("C:\\Program Files\\Vendor%03llu\\app%llu.exe.FriendlyAppName", i % 997, i),
        sz(format("Application %llu", i)));
  return key("ROOT", {},
             {key("CLSID", {}, std::move(clsid)),
              below("Local Settings\\Software\\Microsoft\\Windows\\Shell",
                    key("MuiCache", std::move(cache)))});
}

}  // namespace

Shape shapeNamed(std::string_view name) {
  if (name == "tiny") return {100, 5, 2};
  if (name == "small") return {20000, 50, 5};
  if (name == "medium") return {100000, 250, 5};
  if (name == "large") return {400000, 1000, 5};
  throw std::invalid_argument("unknown installation size \"" + std::string(name) +
                              "\" (tiny, small, medium or large)");
}

std::string classId(std::size_t i) {
  const std::uint64_t a = mix(i), b = mix(a ^ 0x5DEECE66Dull);
  return format("{%08llX-%04llX-%04llX-", a >> 32, (a >> 16) & 0xFFFF, a & 0xFFFF) +
         format("%04llX-%012llX}", b >> 48, b & 0xFFFFFFFFFFFFull);
}

bool helperRegistered(std::size_t i) {
  return i % 50 != 49;
}

std::string helperClass(const Shape& shape, std::size_t i) {
  if (!helperRegistered(i)) return classId(shape.classes + i);
  return classId((i * helperStride(shape)) % std::max<std::size_t>(shape.classes, 1));
}

reg::HiveFiles hivesBelow(const std::string& root) {
  const std::string profile = root + "/Users/" + installation::kEmbeddedUser;
  return {root + "/Windows/System32/config/SOFTWARE", profile + "/NTUSER.DAT",
          profile + "/AppData/Local/Microsoft/Windows/UsrClass.dat"};
}

namespace {

// A user's hives come from the disk, and the program's first start reads them from there in
// large pieces (HiveFile asks for large pages), which the page cache then keeps. What writing a
// file leaves in the cache is not that state (the cache keeps it in the pieces it was written
// in, and a later reader's page faults then cost many times more), so each generated hive leaves
// the cache and is read back once in one pass, as a first start leaves it.
void cacheAsReadFromDisk(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
  std::vector<char> buffer(std::size_t(2) << 20);
  while (::read(fd, buffer.data(), buffer.size()) > 0) {
  }
  ::close(fd);
}

}  // namespace

reg::HiveFiles writeInstallation(const std::string& root, const Shape& shape) {
  // The program's own layout of an embedded installation, whose empty hives are then replaced.
  installation::createEmbedded(root);
  const reg::HiveFiles hives = hivesBelow(root);
  reg::hive::writeHiveImage(hives.software, softwareHive(shape));
  reg::hive::writeHiveImage(hives.ntuser, userHive(shape));
  reg::hive::writeHiveImage(hives.usrclass, userClassesHive(shape));
  for (const std::string& hive : {hives.software, hives.ntuser, hives.usrclass})
    cacheAsReadFromDisk(hive);
  return hives;
}

}  // namespace benchinstall
