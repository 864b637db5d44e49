#pragma once
// A message for the user as the language files hold it: a language ID and the texts that fill
// its "%s" and "%s2", each a message of its own or a value shown as it is (a path, a name, a
// number, the system's text of an error). No sentence is written in the code: a message is made
// from an ID only, and a plain string literal is no filler.
//
// english() gives the text in English from the english.lng built into the program, for logs,
// tests and what() where no language table is loaded; the front ends show LangMessage (core).

#include <functional>
#include <iosfwd>
#include <stdexcept>
#include <string>
#include <vector>

namespace msg {

// A language ID of english.lng; the IDs are named in MessageIds.h.
class Id {
 public:
  explicit constexpr Id(int number) : number_(number) {}
  constexpr int number() const { return number_; }
  constexpr bool operator==(const Id&) const = default;

 private:
  int number_;
};

class Message;

// What fills a "%s": a message, or a value shown as it is. Not a string literal: a sentence for
// the user has an ID.
class Filler {
 public:
  Filler(const Message& message);  // NOLINT: fillers are written as they are
  Filler(Id id);                   // NOLINT
  Filler(std::string value);       // NOLINT
  Filler(const char*) = delete;
  const Message& message() const;

 private:
  std::vector<Message> held_;  // one
};

class Message {
 public:
  // No message (nothing to say).
  Message() = default;
  Message(Id id);  // NOLINT: an ID alone is a message
  Message(Id id, Filler s1);
  Message(Id id, Filler s1, Filler s2);
  // A value shown as it is, where a message may stand.
  static Message value(std::string text);

  bool empty() const { return id_ == 0 && value_.empty(); }
  // The language ID; 0 for a value.
  int id() const { return id_; }
  const std::string& valueText() const { return value_; }
  const std::vector<Message>& fillers() const { return fillers_; }
  bool operator==(const Message&) const = default;

  // The text with each ID's template from `lookup` ("" when it has none: English is taken).
  std::string text(const std::function<std::string(int id)>& lookup) const;
  // The text in English.
  std::string english() const;

 private:
  int id_ = 0;
  std::string value_;
  std::vector<Message> fillers_;
};

// An error whose message is for the user; what() is its English.
class Error : public std::runtime_error {
 public:
  explicit Error(Message message);
  const Message& message() const { return message_; }

 private:
  Message message_;
};

// What an error says: its message, or its what() as a value.
Message messageOf(const std::exception& e);

// Messages joined in a list ("first; second; third"), empty when there are none.
Message joined(const std::vector<Message>& parts);

// Writes the English text (logs, test output).
std::ostream& operator<<(std::ostream& out, const Message& message);

// The system's own text of an error number (errno), as a value.
Message systemError(int error);

// The English template of a language ID, as english.lng gives it; empty when it has none.
std::string englishTemplate(int id);

}  // namespace msg
