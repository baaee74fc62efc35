// The fifteen named validation patterns that Check knows ("username", "email", "qq", "ip", ...), in
// the order sites have always listed them, and their lookup by name.
//
// Each is a regular expression of the library's dialect, run with IgnoreCase on. A name is matched
// exactly against the lower-case form of the caller's text: no trimming.
#pragma once

#include <string_view>

namespace vrel {

struct ValidationPattern {
  std::string_view name;
  const char* pattern;
};

// The texts are kept exactly as sites have always had them, quirks included: `email` accepts a
// domain that ends with a bare dot, `url` and `ftp` are anchored at the start only, `japan` not at all.
inline constexpr ValidationPattern kValidationPatterns[] = {
    {"username", R"(^[A-Za-z0-9\u4e00-\u9fa5]+$)"},
    {"char", R"(^[A-Za-z0-9]+$)"},
    {"email", R"(^([0-9a-zA-Z]([-.\w]*[0-9a-zA-Z])*@([0-9a-zA-Z][-\w]*\.)+[a-zA-Z]*)$)"},
    {"japan", R"([\u3040-\u30ff]+)"},
    {"qq", R"(^[1-9][0-9]{4,}$)"},
    {"en", R"(^[A-Za-z]+$)"},
    {"cn", R"(^[\u4e00-\u9fa5]+$)"},
    {"int", R"(^[0-9]+$)"},
    {"url", R"(^(http|https):(\/\/|\\\\)(([\w\/\\\+\-~`@:%])+\.)+([\w\/\\\.\=\?\+\-~`@\':!%#]|(&)|&)+)"},
    {"ftp", R"(^ftp:(\/\/|\\\\)(([\w\/\\\+\-~`@:%])+\.)+([\w\/\\\.\=\?\+\-~`@\':!%#]|(&)|&)+)"},
    {"ip",
     R"(^(0|[1-9]\d?|[0-1]\d{2}|2[0-4]\d|25[0-5])\.(0|[1-9]\d?|[0-1]\d{2}|2[0-4]\d|25[0-5])\.(0|[1-9]\d?|[0-1]\d{2}|2[0-4]\d|25[0-5])\.(0|[1-9]\d?|[0-1]\d{2}|2[0-4]\d|25[0-5])$)"},
    {"domain", R"(^[A-Za-z0-9\-]+\.([A-Za-z]{2,4}|[A-Za-z]{2,4}\.[A-Za-z]{2})$)"},
    {"mobile", R"(^((\(\d{2,3}\))|(\d{3}\-))?(1[35][0-9]|189)\d{8}$)"},
    {"phone", R"(^((\(\d{2,3}\))|(\d{3}\-))?(\(0\d{2,3}\)|0\d{2,3}-)?[1-9]\d{6,7}(\-\d{1,4})?$)"},
    {"zip", R"(^[1-9]\d{5}$)"},
};

// The pattern of a lower-case name; nullptr when the name is none of the fifteen.
const char* NamedValidationPattern(std::string_view lower_case_name);

}  // namespace vrel
