// Messages: a language ID and its fillers, said in English from the english.lng built into the
// program, or through a language table.

#include "platform/messages/Message.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "platform/messages/MessageIds.h"

namespace {

using msg::Message;
namespace id = msg::id;

TEST(Message, EnglishComesFromTheLanguageFileWithNestedFillers) {
  const Message cut(id::HiveCutOff, std::string("8192"), std::string("6000"));
  EXPECT_EQ(cut.english(),
            "is shorter than its header says: the header gives 8192 bytes, the file has 6000 (it "
            "was cut off)");
  const Message said(id::HiveFileSays, std::string("/x/NTUSER.DAT"), cut);
  EXPECT_EQ(said.english().rfind("The registry hive file '/x/NTUSER.DAT' is shorter", 0), 0u)
      << said;
  std::ostringstream out;
  out << said;
  EXPECT_EQ(out.str(), said.english());
}

TEST(Message, WhatAFillerBringsIsNotFilledAgain) {
  // A path may hold "%s" or "%s2": it is shown as it is.
  const Message m(id::HiveForTwoRoots, std::string("/a/%s2/%s"), std::string("/b/%s"));
  EXPECT_EQ(m.english(),
            "The registry hive file '/a/%s2/%s' is given for two roots (also as "
            "'/b/%s')");
}

TEST(Message, ATableGivesTheTextAndEnglishStandsInForWhatItLacks) {
  const std::map<int, std::string> table = {
      {id::HiveReadOnlyBecause.number(), "Die Datei %s: %s2."},
  };
  const auto lookup = [&](int number) {
    const auto it = table.find(number);
    return it == table.end() ? std::string() : it->second;
  };
  const Message m(id::HiveReadOnlyBecause, std::string("SOFTWARE"), id::HiveOnReadOnlyFs);
  EXPECT_EQ(m.text(lookup), "Die Datei SOFTWARE: lies on a read-only file system.");
  EXPECT_EQ(m.english(),
            "The registry hive file 'SOFTWARE' lies on a read-only file system, so it is opened "
            "read-only and nothing in it is changed.");
}

TEST(Message, EmptyValuesAndLists) {
  EXPECT_TRUE(Message().empty());
  EXPECT_FALSE(Message(id::HiveNotAHive).empty());
  EXPECT_FALSE(Message::value("x").empty());
  EXPECT_EQ(Message::value("a %s b").english(), "a %s b");
  EXPECT_TRUE(msg::joined({}).empty());
  EXPECT_EQ(msg::joined({Message::value("one")}).english(), "one");
  EXPECT_EQ(msg::joined({Message::value("one"), Message::value("two"), Message::value("three")})
                .english(),
            "one; two; three");
  EXPECT_EQ(Message(id::LogNotALog, std::string("H.LOG1")),
            Message(id::LogNotALog, std::string("H.LOG1")));
  EXPECT_NE(Message(id::LogNotALog, std::string("H.LOG1")),
            Message(id::LogOlder, std::string("H.LOG1")));
}

TEST(Message, AnIdWithoutATextIsSaidAsNothing) {
  EXPECT_EQ(msg::englishTemplate(1), "");
  EXPECT_EQ(msg::englishTemplate(id::HiveNotAHive.number()), "is not a registry hive file");
}

}  // namespace
