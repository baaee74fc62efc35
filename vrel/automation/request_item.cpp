#include "vrel/automation/request_item.h"

#include "vrel/automation/member_list.h"
#include "vrel/base/error.h"
#include "vrel/base/variant.h"
#include "vrel/frame/host/request.h"

namespace vrel {
namespace {

class RequestItem : public TableObject, public ValueObject {
 public:
  explicit RequestItem(std::vector<std::string> values) : values_(std::move(values)) {}

  const MemberTable& Members() const override {
    static const MemberTable table = [] {
      MemberList<RequestItem> m;
      m.Getter(
           "Item",
           [](RequestItem& o, Args a) {
             if (a[0].IsEmpty()) return o.Value();
             int64_t index = a[0].ToLong();
             if (index < 1 || static_cast<size_t>(index) > o.values_.size()) Raise(err::kSubscriptOutOfRange);
             return Variant(o.values_[static_cast<size_t>(index - 1)]);
           },
           {Arg("index", Variant())})
          .Default();
      m.Getter("Count", [](RequestItem& o, Args) { return Variant(static_cast<int32_t>(o.values_.size())); });
      return MemberTable("IStringList", m.Take());
    }();
    return table;
  }

  Variant Value() const override {
    if (values_.empty()) return Variant();
    return Variant(JoinedValues(values_));
  }

 private:
  std::vector<std::string> values_;
};

}  // namespace

ObjectPtr NewRequestItem(std::vector<std::string> values) {
  return std::make_shared<RequestItem>(std::move(values));
}

}  // namespace vrel
