#include "vrel/frame/host/request.h"

#include "vrel/base/text.h"

namespace vrel {

std::string JoinedValues(const std::vector<std::string>& values) {
  std::string joined;
  for (size_t i = 0; i < values.size(); ++i) {
    if (i > 0) joined += ", ";
    joined += values[i];
  }
  return joined;
}

void ValueCollection::Add(std::string name, std::string value) {
  items_.emplace_back(std::move(name), std::move(value));
}

std::vector<std::string> ValueCollection::Values(std::string_view name) const {
  std::vector<std::string> values;
  for (const auto& [key, value] : items_) {
    if (StrComp(key, name, true) == 0) values.push_back(value);
  }
  return values;
}

std::string ValueCollection::Get(std::string_view name) const { return JoinedValues(Values(name)); }

bool ValueCollection::Has(std::string_view name) const {
  for (const auto& item : items_) {
    if (StrComp(item.first, name, true) == 0) return true;
  }
  return false;
}

std::string RequestData::ServerVariables(std::string_view name) const {
  return server_variables.Get(name);
}

std::string RequestData::Item(std::string_view name) const { return JoinedValues(ItemValues(name)); }

std::vector<std::string> RequestData::ItemValues(std::string_view name) const {
  for (const ValueCollection* collection : {&query, &form, &cookies}) {
    if (collection->Has(name)) return collection->Values(name);
  }
  return {};
}

}  // namespace vrel
