// ferrowick.exe itself: started as a user starts it, it shows its main window with the seven
// tabs and ends when Close is pressed; a second start brings the first window to the front; at
// another DPI the window and its controls are scaled.
#include <fstream>
#include <iterator>
#include <string>
#include <utility>

#include "program/HelpTopics.h"

#include "tests/winui-display/FrontEnd.h"

// After the front end's Win32 header, which settles the registry names of <windows.h>.
#include "platform/registry/Registry.h"
#include "platform/registry/RegistryBackend.h"
#include "platform/registry/win32/Win32Registry.h"

namespace {

BOOL CALLBACK countVisible(HWND w, LPARAM data) {
  auto* found = reinterpret_cast<std::pair<DWORD, int>*>(data);
  DWORD pid = 0;
  ::GetWindowThreadProcessId(w, &pid);
  if (pid == found->first && ::IsWindowVisible(w)) ++found->second;
  return TRUE;
}

struct ClassSearch {
  DWORD process;
  const char* cls;
  bool visibleOnly;
  HWND window;
};

BOOL CALLBACK findClass(HWND w, LPARAM data) {
  auto* search = reinterpret_cast<ClassSearch*>(data);
  DWORD pid = 0;
  ::GetWindowThreadProcessId(w, &pid);
  char cls[64] = {};
  ::GetClassNameA(w, cls, sizeof cls);
  if (pid == search->process && std::string(cls) == search->cls &&
      (!search->visibleOnly || ::IsWindowVisible(w))) {
    search->window = w;
    return FALSE;
  }
  return TRUE;
}

// A top-level window of the process with the class (a visible one, if asked), or null.
HWND windowOfClass(DWORD process, const char* cls, bool visibleOnly = true) {
  ClassSearch search{process, cls, visibleOnly, nullptr};
  ::EnumWindows(findClass, reinterpret_cast<LPARAM>(&search));
  return search.window;
}

int visibleWindowsOf(DWORD process) {
  std::pair<DWORD, int> found{process, 0};
  ::EnumWindows(countVisible, reinterpret_cast<LPARAM>(&found));
  return found.second;
}

// A start of the program (the built one, or a copy) from its folder; the process is waited for
// until its loop waits for input, and `idle` gets what that wait gave (a second copy may end
// before).
PROCESS_INFORMATION startProgram(const std::string& program = FERROWICK_PROGRAM,
                                 DWORD* idle = nullptr) {
  const std::string folder = program.substr(0, program.find_last_of("/\\"));
  STARTUPINFOA si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  std::string command = "\"" + program + "\"";
  EXPECT_TRUE(::CreateProcessA(program.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                               folder.c_str(), &si, &pi))
      << ::GetLastError();
  const DWORD waited = pi.hProcess ? ::WaitForInputIdle(pi.hProcess, 30000) : WAIT_FAILED;
  if (idle) *idle = waited;
  return pi;
}

HWND mainWindowOf(DWORD process) {
  return windowOfClass(process, "Tfrmmain", false);
}

// Ends a copy of the program with its Close button; its exit code.
DWORD closeProgram(PROCESS_INFORMATION& pi) {
  if (HWND window = mainWindowOf(pi.dwProcessId))
    if (HWND close = ::FindWindowExA(window, nullptr, "Button", "Close"))
      ::PostMessageA(close, BM_CLICK, 0, 0);
  if (::WaitForSingleObject(pi.hProcess, 30000) != WAIT_OBJECT_0) {
    ADD_FAILURE() << "the program did not end";
    ::TerminateProcess(pi.hProcess, 1);
    ::WaitForSingleObject(pi.hProcess, 30000);
  }
  DWORD code = 1;
  ::GetExitCodeProcess(pi.hProcess, &code);
  ::CloseHandle(pi.hThread);
  ::CloseHandle(pi.hProcess);
  return code;
}

TEST(Program, StartsWithItsMainWindowAndEndsOnClose) {
  // No language chosen yet in the live registry (of this Wine prefix).
  reg::setActiveBackend(reg::makeWin32Registry());
  {
    TRegistry r;
    r.RootKey = HKEY_CURRENT_USER;
    if (r.OpenKeyReadOnly("\\SOFTWARE\\Harwenn\\Tollery")) r.DeleteValue("Language");
  }
  reg::setActiveBackend(nullptr);
  // Waits until the program's loop waits for input: its window exists by then.
  DWORD idle = WAIT_FAILED;
  PROCESS_INFORMATION pi = startProgram(FERROWICK_PROGRAM, &idle);
  ASSERT_NE(pi.hProcess, nullptr);
  EXPECT_EQ(idle, 0u);
  HWND window = mainWindowOf(pi.dwProcessId);
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(::IsWindowVisible(window));
  EXPECT_EQ(testsupport::WindowText(window), "Ferrowick - Browser Add-on Manager");
  HWND tabs = ::FindWindowExA(window, nullptr, WC_TABCONTROLA, nullptr);
  ASSERT_NE(tabs, nullptr);
  EXPECT_EQ(::SendMessageA(tabs, TCM_GETITEMCOUNT, 0, 0), 7);
  ASSERT_NE(::FindWindowExA(window, nullptr, "Button", "Close"), nullptr);
  HWND help = ::FindWindowExA(window, nullptr, "Button", "Help");
  ASSERT_NE(help, nullptr);
  // Help opens help.chm, which the build puts beside the program, in an HTML Help window; the
  // program goes on with its own window beside it.
  ::SendMessageA(help, BM_CLICK, 0, 0);
  EXPECT_EQ(::WaitForInputIdle(pi.hProcess, 30000), 0u);
  HWND viewer = nullptr;
  for (int i = 0; i < 100 && !viewer; ++i) {
    viewer = windowOfClass(pi.dwProcessId, "HH Parent");
    if (!viewer) ::Sleep(100);
  }
  ASSERT_NE(viewer, nullptr);
  EXPECT_EQ(testsupport::WindowText(viewer), "Ferrowick");  // the compiled help's title
  EXPECT_TRUE(::IsWindowVisible(window));
  ::SendMessageA(viewer, WM_CLOSE, 0, 0);
  EXPECT_EQ(closeProgram(pi), 0u);

  // Start-up settled the suite's language for the first change; starting and closing wrote
  // nothing.
  reg::setActiveBackend(reg::makeWin32Registry());
  {
    TRegistry r;
    r.RootKey = HKEY_CURRENT_USER;
    if (r.OpenKeyReadOnly("\\SOFTWARE\\Harwenn\\Tollery")) EXPECT_FALSE(r.ValueExists("Language"));
  }
  reg::setActiveBackend(nullptr);
}

TEST(Program, HelpWithoutTheHelpFileShowsNothing) {
  // A copy of the program with its language files and no help.chm beside it.
  const std::string built = FERROWICK_PROGRAM;
  const std::string builtFolder = built.substr(0, built.find_last_of("/\\"));
  char temp[MAX_PATH] = {};
  ::GetTempPathA(MAX_PATH, temp);
  const std::string folder = std::string(temp) + "ferrowick-nohelp";
  ::CreateDirectoryA(folder.c_str(), nullptr);
  ::CreateDirectoryA((folder + "\\languages").c_str(), nullptr);
  const std::string program = folder + "\\ferrowick.exe";
  ASSERT_TRUE(::CopyFileA(built.c_str(), program.c_str(), FALSE));
  ASSERT_TRUE(::CopyFileA((builtFolder + "\\languages\\english.lng").c_str(),
                          (folder + "\\languages\\english.lng").c_str(), FALSE));
  ::DeleteFileA((folder + "\\help.chm").c_str());

  DWORD idle = WAIT_FAILED;
  PROCESS_INFORMATION pi = startProgram(program, &idle);
  ASSERT_NE(pi.hProcess, nullptr);
  EXPECT_EQ(idle, 0u);
  HWND window = mainWindowOf(pi.dwProcessId);
  ASSERT_NE(window, nullptr);
  HWND help = ::FindWindowExA(window, nullptr, "Button", "Help");
  ASSERT_NE(help, nullptr);
  ::SendMessageA(help, BM_CLICK, 0, 0);
  EXPECT_EQ(::WaitForInputIdle(pi.hProcess, 30000), 0u);
  EXPECT_EQ(visibleWindowsOf(pi.dwProcessId), 1);  // no message of its own, no viewer
  ASSERT_NE(::FindWindowExA(window, nullptr, "Button", "Close"), nullptr);
  closeProgram(pi);
  ::DeleteFileA(program.c_str());
  ::DeleteFileA((folder + "\\languages\\english.lng").c_str());
  ::RemoveDirectoryA((folder + "\\languages").c_str());
  ::RemoveDirectoryA(folder.c_str());
}

TEST(Program, TheHelpFileBesideItHoldsEveryTabsTopic) {
  const std::string built = FERROWICK_PROGRAM;
  const std::string file = built.substr(0, built.find_last_of("/\\") + 1) + "help.chm";
  std::ifstream in(file, std::ios::binary);
  ASSERT_TRUE(in) << file;
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  ASSERT_EQ(bytes.substr(0, 4), "ITSF");  // a compiled HTML Help file
  // The file's directory names every page in the clear.
  for (const char* topic : TabHelpTopics())
    EXPECT_NE(bytes.find(topic), std::string::npos) << topic;
  EXPECT_NE(bytes.find("/Pellmara.htm"), std::string::npos);
}

TEST(Program, ASecondStartBringsTheFirstWindowToTheFrontAndEnds) {
  PROCESS_INFORMATION first = startProgram();
  ASSERT_NE(first.hProcess, nullptr);
  HWND window = mainWindowOf(first.dwProcessId);
  ASSERT_NE(window, nullptr);
  ::ShowWindow(window, SW_MINIMIZE);
  ASSERT_TRUE(::IsIconic(window));

  PROCESS_INFORMATION second = startProgram();
  ASSERT_NE(second.hProcess, nullptr);
  EXPECT_EQ(::WaitForSingleObject(second.hProcess, 30000), WAIT_OBJECT_0);
  DWORD code = 1;
  ::GetExitCodeProcess(second.hProcess, &code);
  EXPECT_EQ(code, 0u);
  EXPECT_EQ(mainWindowOf(second.dwProcessId), nullptr);  // it showed no window of its own
  closeProgram(second);  // its handles; had it not ended, it is ended now
  // The first copy is back in front, restored.
  for (int i = 0; i < 100 && ::IsIconic(window); ++i) ::Sleep(20);
  EXPECT_FALSE(::IsIconic(window));
  EXPECT_EQ(::GetForegroundWindow(), window);
  closeProgram(first);

  // Once the first copy has ended, a start is a first start again.
  PROCESS_INFORMATION again = startProgram();
  ASSERT_NE(again.hProcess, nullptr);
  EXPECT_NE(mainWindowOf(again.dwProcessId), nullptr);
  closeProgram(again);
}

// The DPI of the display, as Windows keeps it for the user (read by a program when it starts).
class DisplayDpi {
 public:
  explicit DisplayDpi(DWORD dpi) {
    ::RegCreateKeyExA(reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(HKEY_CURRENT_USER)),
                      "Control Panel\\Desktop", 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr, &key_,
                      nullptr);
    DWORD size = sizeof old_;
    had_ = ::RegQueryValueExA(key_, "LogPixels", nullptr, nullptr, reinterpret_cast<BYTE*>(&old_),
                              &size) == ERROR_SUCCESS;
    ::RegSetValueExA(key_, "LogPixels", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&dpi),
                     sizeof dpi);
  }
  ~DisplayDpi() {
    if (had_)
      ::RegSetValueExA(key_, "LogPixels", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&old_),
                       sizeof old_);
    else
      ::RegDeleteValueA(key_, "LogPixels");
    ::RegCloseKey(key_);
  }

 private:
  HKEY key_ = nullptr;
  DWORD old_ = 0;
  bool had_ = false;
};

// Sizes in this thread in the pixels of the screen, not scaled to 96 DPI for an unaware caller.
void measureInScreenPixels() {
  using SetContextFn = void*(WINAPI*)(void*);
  auto set = reinterpret_cast<SetContextFn>(reinterpret_cast<void*>(
      ::GetProcAddress(::GetModuleHandleA("user32.dll"), "SetThreadDpiAwarenessContext")));
  if (set) set(reinterpret_cast<void*>(static_cast<INT_PTR>(-4)));  // per monitor, version 2
}

SIZE sizeOf(HWND window, bool client) {
  RECT r{};
  if (client)
    ::GetClientRect(window, &r);
  else
    ::GetWindowRect(window, &r);
  return {r.right - r.left, r.bottom - r.top};
}

TEST(Program, AtAnotherDpiTheWindowAndItsControlsAreScaled) {
  measureInScreenPixels();
  const int dpi = 144;
  const auto scaled = [&](int design) { return ::MulDiv(design, dpi, 96); };
  PROCESS_INFORMATION pi{};
  {
    DisplayDpi display(dpi);
    pi = startProgram();
  }
  ASSERT_NE(pi.hProcess, nullptr);
  HWND window = mainWindowOf(pi.dwProcessId);
  ASSERT_NE(window, nullptr);
  const SIZE client = sizeOf(window, true);
  EXPECT_EQ(client.cx, scaled(497));
  EXPECT_EQ(client.cy, scaled(527));
  HWND close = ::FindWindowExA(window, nullptr, "Button", "Close");
  ASSERT_NE(close, nullptr);
  const SIZE button = sizeOf(close, false);
  EXPECT_EQ(button.cx, scaled(82));
  EXPECT_EQ(button.cy, scaled(24));
  // The text is of the larger size too: the button's font is 8 points at that DPI.
  LOGFONTA font{};
  HFONT handle = reinterpret_cast<HFONT>(::SendMessageA(close, WM_GETFONT, 0, 0));
  if (handle && ::GetObjectA(handle, sizeof font, &font)) EXPECT_EQ(font.lfHeight, -scaled(11));
  // The first page's list and its header.
  HWND tabs = ::FindWindowExA(window, nullptr, WC_TABCONTROLA, nullptr);
  ASSERT_NE(tabs, nullptr);
  HWND list = nullptr;
  for (HWND sheet = ::FindWindowExA(tabs, nullptr, nullptr, nullptr); sheet && !list;
       sheet = ::FindWindowExA(tabs, sheet, nullptr, nullptr))
    for (HWND page = ::FindWindowExA(sheet, nullptr, nullptr, nullptr); page && !list;
         page = ::FindWindowExA(sheet, page, nullptr, nullptr))
      list = ::FindWindowExA(page, nullptr, WC_LISTVIEWA, nullptr);
  ASSERT_NE(list, nullptr);
  HWND header = ::FindWindowExA(list, nullptr, WC_HEADERA, nullptr);
  ASSERT_NE(header, nullptr);
  EXPECT_EQ(sizeOf(header, false).cy, scaled(20));
  // Not smaller than the design.
  ::SetWindowPos(window, nullptr, 0, 0, 300, 300, SWP_NOMOVE | SWP_NOZORDER);
  const SIZE small = sizeOf(window, true);
  EXPECT_GE(small.cx, scaled(497));
  EXPECT_GE(small.cy, scaled(527));
  closeProgram(pi);
}

}  // namespace
