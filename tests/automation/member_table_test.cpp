// The rules of member tables, and the tables of Lib and Lib_Config.
#include "tests/support/script_error.h"
#include "vrel/automation/member_table.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "vrel/automation/class_tables.h"
#include "vrel/automation/lib_interface.h"
#include "vrel/automation/lib_table.h"
#include "vrel/automation/member_list.h"
#include "vrel/base/error.h"
#include "vrel/frame/lib_config.h"

namespace vrel {
namespace {

class Sample : public TableObject {
 public:
  Variant value = 1;
  int method_runs = 0;

  const MemberTable& Members() const override {
    static const MemberTable table = [] {
      MemberList<Sample> m;
      m.Field("Value", &Sample::value).Default();
      m.Method("Add", {Arg("a"), Arg("b", 10)}, [](Sample& s, Args a) {
        ++s.method_runs;
        return Variant(a[0].ToLong() + a[1].ToLong());
      });
      m.Method("Swap", {RefArg("x"), RefArg("y", "default"), Arg("z", 0)}, [](Sample&, Args a) {
        std::swap(a[0], a[1]);
        a[2] = "changed";
        return Variant();
      });
      m.Property("Only", kLet, nullptr, [](Sample& s, Args a) { s.value = a.back(); });
      m.Getter("Cell", [](Sample&, Args a) { return Variant(a[0].Text() + "/" + a[1].Text()); },
               {Arg("row"), Arg("column", "c")});
      return MemberTable("Sample", m.Take());
    }();
    return table;
  }
};

using testing::ErrorOf;

TEST(MemberTableTest, CallsFollowTheKindsAndDefaultsOfTheMember) {
  Sample s;
  std::vector<Variant> args = {Variant(1)};
  EXPECT_EQ(s.Invoke("add", CallKind::Method, args).ToLong(), 11);
  args = {Variant(1), Variant(2)};
  EXPECT_EQ(s.Invoke("ADD", CallKind::Method, args).ToLong(), 3);
  EXPECT_EQ(s.Invoke("Cell", CallKind::Method, std::span<Variant>(args.data(), 1)).Str(), "1/c");
  // Reading a method runs nothing; reading a property as a method reads it.
  EXPECT_EQ(ErrorOf([&] { s.Invoke("Add", CallKind::PropertyGet, {}); }), err::kNoSuchMember);
  EXPECT_EQ(s.method_runs, 2);
  EXPECT_EQ(s.Invoke("value", CallKind::Method, {}).ToLong(), 1);
  std::vector<Variant> value = {Variant("x")};
  s.Invoke("Only", CallKind::PropertyLet, value);
  EXPECT_EQ(s.Invoke("", CallKind::PropertyGet, {}).Str(), "x");
  EXPECT_EQ(ErrorOf([&] { s.Invoke("Only", CallKind::PropertyGet, {}); }), err::kNoSuchMember);
  EXPECT_EQ(ErrorOf([&] { s.Invoke("Add", CallKind::PropertyLet, value); }), err::kNoSuchMember);
  EXPECT_EQ(ErrorOf([&] { s.Invoke("Missing", CallKind::Method, {}); }), err::kNoSuchMember);
  EXPECT_EQ(ErrorOf([&] { s.Invoke("Add", CallKind::Method, {}); }), err::kWrongArgumentCount);
  std::vector<Variant> three = {Variant(1), Variant(2), Variant(3)};
  EXPECT_EQ(ErrorOf([&] { s.Invoke("Add", CallKind::Method, three); }), err::kWrongArgumentCount);
  EXPECT_EQ(ErrorOf([&] { s.Invoke("Only", CallKind::PropertyLet, {}); }), err::kWrongArgumentCount);
}

TEST(MemberTableTest, ByReferenceArgumentsAreWrittenBack) {
  Sample s;
  std::vector<Variant> all = {Variant("a"), Variant("b"), Variant(0)};
  s.Invoke("Swap", CallKind::Method, all);
  EXPECT_EQ(all[0].Str(), "b");
  EXPECT_EQ(all[1].Str(), "a");
  // With defaults filled in, the caller's own arguments still come back changed.
  std::vector<Variant> one = {Variant("only")};
  s.Invoke("Swap", CallKind::Method, one);
  EXPECT_EQ(one[0].Str(), "default");
}

TEST(MemberTableTest, NamesDifferingOnlyInCaseAreRefused) {
  std::vector<Member> members(2);
  members[0].name = "Echo";
  members[1].name = "ECHO";
  EXPECT_THROW(MemberTable("Twice", members), std::logic_error);
}

// The interface list is the whole of Lib, in order: 17 properties and 106 methods, 151 entries
// when each property counts once per kind of call it answers.
TEST(LibTableTest, TheInterfaceListsEveryMemberOnce) {
  std::set<std::string> names;
  size_t entries = 0;
  for (const InterfaceEntry& entry : LibInterface()) {
    EXPECT_TRUE(names.insert(FoldMemberName(entry.name)).second) << entry.name;
    entries += std::popcount(entry.kinds);
  }
  EXPECT_EQ(LibInterface().size(), 123u);
  EXPECT_EQ(entries, 151u);
  EXPECT_EQ(LibInterface().front().name, "Prm");
  EXPECT_EQ(LibInterface()[17].name, "Version");
  EXPECT_EQ(LibInterface().back().name, "formathtmltab");
}

TEST(LibTableTest, RegisteredMembersResolveInAnyCaseInInterfaceOrder) {
  const MemberTable& table = LibTable();
  size_t next = 0;
  for (const Member& member : table.members()) {
    while (next < LibInterface().size() && LibInterface()[next].name != member.name) ++next;
    ASSERT_LT(next, LibInterface().size()) << member.name << " is out of interface order";
    EXPECT_EQ(table.Find(member.name), &member);
    std::string upper = member.name, lower = FoldMemberName(member.name);
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(table.Find(upper), &member) << upper;
    EXPECT_EQ(table.Find(lower), &member) << lower;
  }
  EXPECT_EQ(table.members().size() + MissingLibMembers().size(), LibInterface().size());
}

// A member that Lib declares is one scripts can call: every interface name declared in lib.h
// must have its entry in the table.
TEST(LibTableTest, EveryMemberDeclaredInLibHeaderIsRegistered) {
  std::ifstream in(std::string(VREL_TEST_DATA) + "/../vrel/frame/lib.h");
  ASSERT_TRUE(in) << "lib.h not found";
  std::stringstream text;
  text << in.rdbuf();
  std::string source = std::regex_replace(text.str(), std::regex(R"(//[^\n]*)"), "");
  size_t start = source.find("class Lib : public Object {");
  ASSERT_NE(start, std::string::npos);
  std::string body = source.substr(start, source.find("\n};", start) - start);
  std::vector<std::string_view> missing = MissingLibMembers();
  for (const InterfaceEntry& entry : LibInterface()) {
    std::regex declared("[\\s*&>]" + std::string(entry.name) + "\\s*[(;]");
    if (!std::regex_search(body, declared)) continue;
    EXPECT_TRUE(std::find(missing.begin(), missing.end(), entry.name) == missing.end())
        << entry.name << " is declared in lib.h but not registered in vrel/automation/lib_members_*.cpp";
  }
}

// A member of the interface that the table lacks is one that scripts cannot call: the test names it.
TEST(LibTableTest, EveryInterfaceMemberResolves) {
  std::string missing;
  for (std::string_view name : MissingLibMembers()) missing += " " + std::string(name);
  EXPECT_EQ(missing, "") << "members of the interface that scripts cannot call";
  for (const InterfaceEntry& entry : LibInterface()) {
    EXPECT_NE(LibTable().Find(entry.name), nullptr) << entry.name;
  }
}

TEST(LibConfigTableTest, SettingsAreWriteOnlyButCachePre) {
  const MemberTable& table = LibConfigTable();
  ASSERT_EQ(table.members().size(), 31u);
  EXPECT_EQ(table.members().front().name, "DB");
  EXPECT_EQ(table.members()[3].name, "CachePre");
  EXPECT_EQ(table.members().back().name, "MailSender");
  for (const Member& member : table.members()) {
    EXPECT_EQ(member.kinds, member.name == "CachePre" ? (kGet | kLet) : kLet) << member.name;
  }
  Lib_Config config;
  std::vector<Variant> value = {Variant("pre_")};
  config.Invoke("cachepre", CallKind::PropertyLet, value);
  EXPECT_EQ(config.Invoke("CACHEPRE", CallKind::PropertyGet, {}).Str(), "pre_");
  EXPECT_EQ(ErrorOf([&] { config.Invoke("tbPre", CallKind::PropertyGet, {}); }), err::kNoSuchMember);
}

}  // namespace
}  // namespace vrel
