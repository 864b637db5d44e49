#pragma once
// Unit globals: the program-wide record of paths and settings and the language tables.

#include <exception>
#include <string>
#include <vector>

#include "platform/messages/Message.h"

using TStringList = std::vector<std::string>;

struct TGlobalVars {
  std::string AppData;
  std::string ProgramFiles;
  std::string CommonProgramFiles;
  std::string WinDir;
  std::string Temp;
  std::string SystemDir;
  std::string AllUsersProfile;
  std::string UserProfile;
  std::string Startup;
  std::string CommonStartup;
  std::string StartMenu;
  std::string CommonStartMenu;
  std::string Programs;
  std::string CommonPrograms;
  bool Portable = false;
  std::string DataFolder;
  std::string BackupsFolder;
  int BackupsMax = 0;
  int BackupsDelete = 0;
  std::string OSName;
  int OSMajorVersion = 0;
  std::string FixedDrives;
  TStringList* SearchPaths = nullptr;
  std::string LanguageFile;
  TStringList* LanguageStrings = nullptr;
  TStringList* DefaultLanguageStrings = nullptr;
  std::string SkinFile;
  TStringList* AuxList = nullptr;
};

extern TGlobalVars GlobalVars;

// Start-up and teardown of the record; InitGlobalVars raises std::runtime_error for a start-up
// error (a language file that cannot be opened, the drive-list error).
void InitGlobalVars();
void FreeGlobalVars();

void LoadLanguages();
void ReadBackupSettings();
std::string DefaultDataPath();
std::string GetFixedDrives();
bool IsModuleAvailable(const std::string& moduleName);

// English alone, for what is said before the installation (and with it the chosen language) is
// known; a file that cannot be read leaves the table as it is.
void LoadDefaultLanguage();
// The text of a language ID for a message or a title: "&" as written, and "%s" and "%s2" filled
// with `s1` and `s2` exactly as they are (paths may hold "&" or "%s").
std::string LangPlainText(const std::string& id, const std::string& s1 = "",
                          const std::string& s2 = "");

// The text of a message (platform/messages) in the user's language, as LangPlainText gives each
// of its IDs; an ID the tables lack (none are loaded yet) is said in English.
std::string LangMessage(const msg::Message& message);

// What an error says to the user: the message of a registry error (or of another error that
// carries one), in the user's language; what() for any other.
std::string LangError(const std::exception& e);

// The text of a language ID with "%s2" and "%s" filled in and every "&" doubled.
std::string LangText(const std::string& id, const std::string& s1 = "", const std::string& s2 = "");

// The messages start-up has for the user (a language file that cannot be read), each once: the
// main window shows them when it is created.
std::vector<std::string> TakeStartupNotices();
