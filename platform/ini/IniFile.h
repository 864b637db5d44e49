#pragma once
// TIniFile: an INI file with the behaviour of the Windows profile calls. Section and key names
// compare without regard to case; a read of a missing entry gives the default; every write goes
// to the file at once, as an edit of the file's text in place: every byte the write does not
// concern (other sections and keys, their spacing, comments, lines without "=", duplicates,
// blank lines, line ends) stays as it was. Reads see the file as it was when the object was made
// or last written.

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/messages/Message.h"

class IniText;

// Raised when a write cannot be stored in the file.
class EIniFileException : public msg::Error {
 public:
  using msg::Error::Error;
};

class TIniFile {
 public:
  // Reads the file if it exists. A file that exists but cannot be read gives defaults to every
  // read, and every write to it raises rather than replace what could not be read.
  explicit TIniFile(std::string fileName);
  ~TIniFile();
  TIniFile(const TIniFile&) = delete;
  TIniFile& operator=(const TIniFile&) = delete;

  const std::string& FileName() const { return fileName_; }

  // The value without surrounding blanks and without one pair of enclosing quotes.
  std::string ReadString(const std::string& section, const std::string& key,
                         const std::string& def) const;
  // Decimal, or hexadecimal with "$" or "0x"; anything else gives the default.
  int ReadInteger(const std::string& section, const std::string& key, int def) const;
  // Non-zero integer is true.
  bool ReadBool(const std::string& section, const std::string& key, bool def) const;

  bool SectionExists(const std::string& section) const;
  bool ValueExists(const std::string& section, const std::string& key) const;
  std::vector<std::string> ReadSections() const;
  std::vector<std::string> ReadSection(const std::string& section) const;

  // Writes read the file again first, so entries that others wrote meanwhile are kept, and raise
  // EIniFileException when the file cannot be written; the file is then unchanged.
  // WriteString changes the value of the first entry of that name in the first section of that
  // name, keeping the entry's spelling and what stands before its value; a new entry follows the
  // last line of that section that is not blank; a new section is added at the end of the file,
  // "[section]" and "key=value" in the file's line ends, with no blank line before it. Names and
  // values that one line cannot hold (a line end in them, "]" in a section, "=" in a key) raise.
  void WriteString(const std::string& section, const std::string& key, const std::string& value);
  void WriteInteger(const std::string& section, const std::string& key, int value);
  void WriteBool(const std::string& section, const std::string& key, bool value);
  // Remove the key's lines from every section of that name, or every section of that name with
  // its lines, so that no reader finds them any more.
  void DeleteKey(const std::string& section, const std::string& key);
  void EraseSection(const std::string& section);

 private:
  struct Data;
  void reload();
  void edit(const std::function<void(IniText&)>& change);
  std::string fileName_;
  std::unique_ptr<Data> data_;
};
