#include "platform/messages/Message.h"

#include <cstring>
#include <map>
#include <ostream>
#include <string_view>

#include "platform/messages/MessageIds.h"

namespace msg {

// The text of english.lng, built into the program (EnglishTexts.cpp is generated from it).
extern const char* const kEnglishLanguageFile;

namespace {

std::string trimmed(std::string_view s) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return std::string(s);
}

const std::map<int, std::string>& englishTable() {
  static const std::map<int, std::string> table = [] {
    std::map<int, std::string> t;
    std::string_view rest(kEnglishLanguageFile);
    while (!rest.empty()) {
      const auto end = rest.find('\n');
      const std::string_view line = rest.substr(0, end);
      rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
      const auto eq = line.find('=');
      if (eq == std::string_view::npos) continue;
      const std::string id = trimmed(line.substr(0, eq));
      if (id.empty() || id.find_first_not_of("0123456789") != std::string::npos) continue;
      t.emplace(std::stoi(id), trimmed(line.substr(eq + 1)));
    }
    return t;
  }();
  return table;
}

// `pattern` with "%s2" and "%s" filled in one pass: what a filler brings is not read again.
std::string filled(const std::string& pattern, const std::string& s1, const std::string& s2) {
  std::string out;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern.compare(i, 3, "%s2") == 0) {
      out += s2;
      i += 2;
    } else if (pattern.compare(i, 2, "%s") == 0) {
      out += s1;
      i += 1;
    } else {
      out += pattern[i];
    }
  }
  return out;
}

}  // namespace

Filler::Filler(const Message& message) : held_{message} {}
Filler::Filler(Id id) : held_{Message(id)} {}
Filler::Filler(std::string value) : held_{Message::value(std::move(value))} {}
const Message& Filler::message() const {
  return held_.front();
}

Message::Message(Id id) : id_(id.number()) {}
Message::Message(Id id, Filler s1) : id_(id.number()), fillers_{s1.message()} {}
Message::Message(Id id, Filler s1, Filler s2)
    : id_(id.number()), fillers_{s1.message(), s2.message()} {}

Message Message::value(std::string text) {
  Message m;
  m.value_ = std::move(text);
  return m;
}

std::string Message::text(const std::function<std::string(int id)>& lookup) const {
  if (id_ == 0) return value_;
  std::string pattern = lookup ? lookup(id_) : std::string();
  if (pattern.empty()) pattern = englishTemplate(id_);
  const std::string s1 = fillers_.size() > 0 ? fillers_[0].text(lookup) : std::string();
  const std::string s2 = fillers_.size() > 1 ? fillers_[1].text(lookup) : std::string();
  return filled(pattern, s1, s2);
}

std::string Message::english() const {
  return text(nullptr);
}

Error::Error(Message message)
    : std::runtime_error(message.english()), message_(std::move(message)) {}

Message messageOf(const std::exception& e) {
  if (const auto* said = dynamic_cast<const Error*>(&e)) return said->message();
  return Message::value(e.what());
}

Message joined(const std::vector<Message>& parts) {
  Message all;
  for (const Message& part : parts) all = all.empty() ? part : Message(id::ListOf, all, part);
  return all;
}

std::ostream& operator<<(std::ostream& out, const Message& message) {
  return out << message.english();
}

Message systemError(int error) {
  return Message::value(std::strerror(error));
}

std::string englishTemplate(int id) {
  const auto& table = englishTable();
  const auto it = table.find(id);
  return it == table.end() ? std::string() : it->second;
}

}  // namespace msg
