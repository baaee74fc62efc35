// The site settings: one copy per worker thread, shared by every object on that thread.
//
// Lib_Config writes them; every Part reads them by name. Creating a Lib gives the display settings
// their defaults; the rest ("kept") carry over to the next page run on the same thread, so each page
// assigns them again (normally from one configuration include).
#pragma once

#include <string>

#include "vrel/base/variant.h"

namespace vrel {

struct Settings {
  Variant DB;
  Variant MySQL;
  Variant tbPre;
  Variant CachePre;
  Variant XmlHttp;
  Variant Title;
  Variant Titleurl;
  Variant Navs;
  Variant Help;
  Variant Search;
  Variant SearchValues;
  Variant SearchForm;  // also written by the SearchUrl property
  Variant Url;
  Variant Src;
  Variant LogoutURL;
  Variant MemberURL;
  Variant UserName;
  Variant DiyMenu;
  Variant SysMenu;
  Variant Message;
  Variant Guide;
  Variant SmsUser;
  Variant SmsUrl;
  Variant SmsKey;
  Variant MailUser;
  Variant MailPass;
  Variant MailServer;
  Variant MailNick;
  Variant MailSender;

  // Derived from DB when it is assigned.
  std::string ConnectionString;
  std::string Dialect;  // "access", "mysql", "mssql"; empty before any DB assignment
  std::string QuoteOpen;
  std::string QuoteClose;
};

// The settings of the calling thread.
Settings& ThreadSettings();

// The defaults that creating a Lib assigns (without the side effects of the properties).
void ApplyCreationDefaults(Settings& settings);

// Host name of the product's home page: the default of the Url setting.
inline constexpr const char* kProductHost = "www.vrelpad.com";

}  // namespace vrel
