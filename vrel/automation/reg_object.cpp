#include "vrel/automation/reg_object.h"

#include <vector>

#include "vrel/automation/member_list.h"
#include "vrel/base/error.h"

namespace vrel {
namespace {

using Matches = std::shared_ptr<const std::vector<RegMatch>>;

// Collections count from 0, as the classic ones do; an index outside raises 5.
size_t IndexInto(const Variant& index, size_t count) {
  int32_t i = index.ToLong();
  if (i < 0 || static_cast<size_t>(i) >= count) Raise(err::kInvalidCall);
  return static_cast<size_t>(i);
}

class SubMatchesObject : public TableObject {
 public:
  SubMatchesObject(Matches matches, size_t match) : matches_(std::move(matches)), match_(match) {}
  const MemberTable& Members() const override;
  const std::vector<std::optional<std::string>>& groups() const { return (*matches_)[match_].SubMatches; }

 private:
  Matches matches_;
  size_t match_;
};

class MatchObject : public TableObject {
 public:
  MatchObject(Matches matches, size_t match) : matches_(std::move(matches)), match_(match) {}
  const MemberTable& Members() const override;
  const RegMatch& match() const { return (*matches_)[match_]; }
  Variant SubMatches() const { return ObjectPtr(std::make_shared<SubMatchesObject>(matches_, match_)); }

 private:
  Matches matches_;
  size_t match_;
};

class MatchesObject : public TableObject {
 public:
  explicit MatchesObject(Matches matches) : matches_(std::move(matches)) {}
  const MemberTable& Members() const override;
  size_t Count() const { return matches_->size(); }
  Variant Item(const Variant& index) const {
    return ObjectPtr(std::make_shared<MatchObject>(matches_, IndexInto(index, Count())));
  }

 private:
  Matches matches_;
};

const MemberTable& SubMatchesObject::Members() const {
  static const MemberTable table = [] {
    MemberList<SubMatchesObject> m;
    m.Getter("Item", [](SubMatchesObject& s, Args a) {
       const auto& group = s.groups()[IndexInto(a[0], s.groups().size())];
       return group ? Variant(*group) : Variant();
     }, {Arg("index")}).Default();
    m.Getter("Count", [](SubMatchesObject& s, Args) { return Variant(s.groups().size()); });
    return MemberTable("ISubMatches", m.Take());
  }();
  return table;
}

const MemberTable& MatchObject::Members() const {
  static const MemberTable table = [] {
    MemberList<MatchObject> m;
    m.Getter("Value", [](MatchObject& o, Args) { return Variant(o.match().Value); }).Default();
    m.Getter("FirstIndex", [](MatchObject& o, Args) { return Variant(o.match().FirstIndex); });
    m.Getter("Length", [](MatchObject& o, Args) { return Variant(o.match().Length); });
    m.Getter("SubMatches", [](MatchObject& o, Args) { return o.SubMatches(); });
    return MemberTable("IMatch2", m.Take());
  }();
  return table;
}

const MemberTable& MatchesObject::Members() const {
  static const MemberTable table = [] {
    MemberList<MatchesObject> m;
    m.Getter("Item", [](MatchesObject& o, Args a) { return o.Item(a[0]); }, {Arg("index")}).Default();
    m.Getter("Count", [](MatchesObject& o, Args) { return Variant(o.Count()); });
    return MemberTable("IMatchCollection2", m.Take());
  }();
  return table;
}

}  // namespace

const MemberTable& RegExpObject::Members() const {
  static const MemberTable table = [] {
    MemberList<RegExpObject> m;
    m.Property(
        "Pattern", kGet | kLet, [](RegExpObject& o, Args) { return Variant(o.regexp()->Pattern()); },
        [](RegExpObject& o, Args a) { o.regexp()->Pattern(a.back().Text()); });
    m.Property(
        "IgnoreCase", kGet | kLet, [](RegExpObject& o, Args) { return Variant(o.regexp()->IgnoreCase()); },
        [](RegExpObject& o, Args a) { o.regexp()->IgnoreCase(a.back().ToBool()); });
    m.Property(
        "Global", kGet | kLet, [](RegExpObject& o, Args) { return Variant(o.regexp()->Global()); },
        [](RegExpObject& o, Args a) { o.regexp()->Global(a.back().ToBool()); });
    m.Method("Test", {Arg("sourceString")},
             [](RegExpObject& o, Args a) { return Variant(o.regexp()->Test(a[0].ToString())); });
    m.Method("Execute", {Arg("sourceString")}, [](RegExpObject& o, Args a) {
      auto matches = std::make_shared<const std::vector<RegMatch>>(o.regexp()->Execute(a[0].ToString()));
      return Variant(ObjectPtr(std::make_shared<MatchesObject>(std::move(matches))));
    });
    m.Method("Replace", {Arg("sourceString"), Arg("replaceString")}, [](RegExpObject& o, Args a) {
      return Variant(o.regexp()->Replace(a[0].ToString(), a[1].Text()));
    });
    return MemberTable("IRegExp2", m.Take());
  }();
  return table;
}

Variant RegExpVariant(std::shared_ptr<RegExp> regexp) {
  if (!regexp) return ObjectPtr();
  return ObjectPtr(std::make_shared<RegExpObject>(std::move(regexp)));
}

std::shared_ptr<RegExp> RegExpOf(const Variant& value) {
  if (value.IsNull() || value.IsEmpty()) return nullptr;
  if (!value.IsObject()) Raise(err::kTypeMismatch);
  ObjectPtr object = value.ToObject();
  if (!object) return nullptr;
  auto view = std::dynamic_pointer_cast<RegExpObject>(object);
  if (!view) Raise(err::kTypeMismatch);
  return view->regexp();
}

}  // namespace vrel
