// Lib_Config's member table: the settings as write-only properties, CachePre also readable.
#include "vrel/automation/class_tables.h"
#include "vrel/automation/member_list.h"
#include "vrel/frame/lib_config.h"

namespace vrel {

const MemberTable& LibConfigTable() {
  static const MemberTable table = [] {
    struct Setting {
      const char* name;
      SettingId id;
    };
    // Interface order.
    constexpr Setting kSettings[] = {
        {"DB", SettingId::DB},               {"MySQL", SettingId::MySQL},
        {"tbPre", SettingId::tbPre},         {"CachePre", SettingId::CachePre},
        {"XmlHttp", SettingId::XmlHttp},     {"Title", SettingId::Title},
        {"Titleurl", SettingId::Titleurl},   {"Navs", SettingId::Navs},
        {"Help", SettingId::Help},           {"Search", SettingId::Search},
        {"SearchValues", SettingId::SearchValues}, {"SearchForm", SettingId::SearchForm},
        {"SearchUrl", SettingId::SearchUrl}, {"Url", SettingId::Url},
        {"Src", SettingId::Src},             {"Charset", SettingId::Charset},
        {"LogoutURL", SettingId::LogoutURL}, {"MemberURL", SettingId::MemberURL},
        {"UserName", SettingId::UserName},   {"DiyMenu", SettingId::DiyMenu},
        {"SysMenu", SettingId::SysMenu},     {"Message", SettingId::Message},
        {"Guide", SettingId::Guide},         {"SmsUser", SettingId::SmsUser},
        {"SmsUrl", SettingId::SmsUrl},       {"SmsKey", SettingId::SmsKey},
        {"MailUser", SettingId::MailUser},   {"MailPass", SettingId::MailPass},
        {"MailServer", SettingId::MailServer}, {"MailNick", SettingId::MailNick},
        {"MailSender", SettingId::MailSender},
    };
    MemberList<Lib_Config> m;
    for (const Setting& setting : kSettings) {
      SettingId id = setting.id;
      bool readable = id == SettingId::CachePre;
      m.Property(
          setting.name, readable ? kGet | kLet : kLet,
          [id](Lib_Config&, Args) { return Lib_Config::ReadableProperty(id).value(); },
          [id](Lib_Config&, Args a) { AssignSetting(id, a.back()); });
    }
    return MemberTable("Lib_Config", m.Take());
  }();
  return table;
}

Variant Lib_Config::Invoke(std::string_view name, CallKind kind, std::span<Variant> args) {
  return LibConfigTable().Invoke(*this, name, kind, args);
}

}  // namespace vrel
