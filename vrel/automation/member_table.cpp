/*
 * Looks up members by name and applies the calling rules shared by every class with a table.
 * Invoke finds the member, or turns to the fallback, and Call checks the kind and argument count
 * before running it. When arguments are missing, Call builds a longer list from the caller's
 * values and the defaults, and ArgumentLoan moves the caller's values back afterwards.
 */
#include "vrel/automation/member_table.h"

#include <stdexcept>

#include "vrel/base/error.h"

namespace vrel {

void RaiseWrongArgumentCount() {
  Raise(err::kWrongArgumentCount, "Wrong number of arguments or invalid property assignment");
}

// Folds only A to Z and leaves other bytes alone, independent of the locale. Index keys and
// lookups must both pass through here to match.
std::string FoldMemberName(std::string_view name) {
  std::string folded(name);
  for (char& c : folded) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return folded;
}

size_t Member::RequiredCount() const {
  size_t count = 0;
  for (size_t i = 0; i < params.size(); ++i) {
    // The last parameter without a default decides the count: (vStr, vBr = false) gives 1, while a
    // required parameter after an optional one makes both count.
    if (!params[i].default_value) count = i + 1;
  }
  return count;
}

MemberTable::MemberTable(std::string class_name, std::vector<Member> members, Fallback fallback)
    : class_name_(std::move(class_name)), members_(std::move(members)), fallback_(std::move(fallback)) {
  for (size_t i = 0; i < members_.size(); ++i) {
    // The index stores positions in members_, so that vector must not be reordered or shortened
    // after construction.
    if (!index_.emplace(FoldMemberName(members_[i].name), i).second) {
      throw std::logic_error(class_name_ + ": member " + members_[i].name + " is listed twice");
    }
    if (members_[i].is_default) {
      if (default_) throw std::logic_error(class_name_ + ": two default members");
      default_ = i;
    }
  }
}

const Member* MemberTable::Find(std::string_view name) const {
  // An empty name never reaches the index or the fallback; without a default member, Invoke raises
  // 438.
  if (name.empty()) return default_ ? &members_[*default_] : nullptr;
  auto it = index_.find(FoldMemberName(name));
  return it == index_.end() ? nullptr : &members_[it->second];
}

Variant MemberTable::Invoke(Object& self, std::string_view name, CallKind kind,
                            std::span<Variant> args) const {
  if (const Member* member = Find(name)) return Call(*member, self, kind, args);
  if (fallback_ && !name.empty()) return fallback_(self, name, kind, args);
  Raise(err::kNoSuchMember);
}

namespace {

// Gives the caller's arguments back, changed by-reference ones included, however the call ends.
class ArgumentLoan {
 public:
  ArgumentLoan(std::span<Variant> caller, std::vector<Variant>& full) : caller_(caller), full_(full) {
    // The caller's values are moved, not copied, so its span holds moved-from Variants until the
    // destructor runs.
    for (Variant& v : caller_) full_.push_back(std::move(v));
  }
  // Runs on a normal return and on an exception alike. Only the first caller_.size() elements go
  // back; the defaults behind them are dropped.
  ~ArgumentLoan() {
    for (size_t i = 0; i < caller_.size(); ++i) caller_[i] = std::move(full_[i]);
  }
  ArgumentLoan(const ArgumentLoan&) = delete;
  ArgumentLoan& operator=(const ArgumentLoan&) = delete;

 private:
  std::span<Variant> caller_;
  std::vector<Variant>& full_;
};

}  // namespace

Variant MemberTable::Call(const Member& member, Object& self, CallKind kind, std::span<Variant> args) {
  CallKind effective = kind;
  size_t values = 0;
  switch (kind) {
    case CallKind::Method:
      if (!(member.kinds & kMethod)) {
        if (!(member.kinds & kGet)) Raise(err::kNoSuchMember);
        // Reading a property with method syntax is passed on as a get, so the property's lambda
        // takes its getter branch and not its setter.
        effective = CallKind::PropertyGet;
      }
      break;
    case CallKind::PropertyGet:
      if (!(member.kinds & kGet)) Raise(err::kNoSuchMember);
      break;
    case CallKind::PropertyLet:
    case CallKind::PropertySet:
      // Either assignment flag is enough, so a member with only kLet also receives a set, and one
      // with only kSet a let.
      if (!(member.kinds & (kLet | kSet))) Raise(err::kNoSuchMember);
      values = 1;
      break;
  }
  if (!member.checks_arguments) return member.call(self, effective, args);
  if (args.size() < values) RaiseWrongArgumentCount();
  // Counts the arguments without the assigned value: an indexed property assigned with one index
  // and one value has two arguments and given is 1.
  size_t given = args.size() - values;
  if (given > member.params.size()) RaiseWrongArgumentCount();
  // With nothing to fill in, the member works on the caller's own span and its changes land there
  // directly.
  if (given == member.params.size()) return member.call(self, effective, args);

  // Every missing parameter is checked before any argument is moved, so a 450 leaves the caller's
  // values untouched.
  for (size_t i = given; i < member.params.size(); ++i) {
    if (!member.params[i].default_value) RaiseWrongArgumentCount();
  }
  std::vector<Variant> full;
  // Reserving the final size first means the pushes below never reallocate, so the loan cannot
  // fail halfway through for lack of memory.
  full.reserve(member.params.size() + values);
  // The loan is declared after full, so it is destroyed first, while full still holds the values
  // to give back. For ECHO("hi"), full becomes {"hi", false} and "hi" returns to the caller.
  ArgumentLoan loan(args.first(given), full);
  for (size_t i = given; i < member.params.size(); ++i) full.push_back(*member.params[i].default_value);
  // The assigned value goes last, behind the defaults, where a.back() expects it. It lies outside
  // the loan and is copied, so a change to it is not written back.
  if (values) full.push_back(args.back());
  return member.call(self, effective, full);
}

}  // namespace vrel
