// Lib_Config: the settings object of a Lib (its Prm property).
//
// It holds no state of its own: each property assignment writes the thread's settings, so any
// Lib_Config on a thread writes the same values. Properties are write-only, except CachePre:
//
//   lib.Prm->tbPre = "cms_";
//   lib.Prm->Navs = "Home:$this?act=list";
#pragma once

#include "vrel/base/object.h"
#include "vrel/base/variant.h"
#include "vrel/frame/settings.h"

namespace vrel {

enum class SettingId {
  DB, MySQL, tbPre, CachePre, XmlHttp, Title, Titleurl, Navs, Help, Search, SearchValues, SearchForm,
  SearchUrl, Url, Src, Charset, LogoutURL, MemberURL, UserName, DiyMenu, SysMenu, Message, Guide,
  SmsUser, SmsUrl, SmsKey, MailUser, MailPass, MailServer, MailNick, MailSender
};

// Assigns a setting with the side effects of its property (Navs, Help, Search, Src, Charset, DB).
void AssignSetting(SettingId id, const Variant& value);

class Lib_Config : public Object {
 public:
  class Property {
   public:
    explicit constexpr Property(SettingId id) : id_(id) {}
    Property(const Property&) = delete;
    const Property& operator=(const Variant& value) const {
      AssignSetting(id_, value);
      return *this;
    }
    SettingId id() const { return id_; }

   private:
    SettingId id_;
  };

  class ReadableProperty : public Property {
   public:
    using Property::Property;
    using Property::operator=;
    Variant value() const;
    operator Variant() const { return value(); }
  };

  std::string TypeName() const override { return "Lib_Config"; }
  Variant Invoke(std::string_view name, CallKind kind, std::span<Variant> args) override;

  Property DB{SettingId::DB};
  Property MySQL{SettingId::MySQL};
  Property tbPre{SettingId::tbPre};
  ReadableProperty CachePre{SettingId::CachePre};
  Property XmlHttp{SettingId::XmlHttp};
  Property Title{SettingId::Title};
  Property Titleurl{SettingId::Titleurl};
  Property Navs{SettingId::Navs};
  Property Help{SettingId::Help};
  Property Search{SettingId::Search};
  Property SearchValues{SettingId::SearchValues};
  Property SearchForm{SettingId::SearchForm};
  Property SearchUrl{SettingId::SearchUrl};
  Property Url{SettingId::Url};
  Property Src{SettingId::Src};
  Property Charset{SettingId::Charset};
  Property LogoutURL{SettingId::LogoutURL};
  Property MemberURL{SettingId::MemberURL};
  Property UserName{SettingId::UserName};
  Property DiyMenu{SettingId::DiyMenu};
  Property SysMenu{SettingId::SysMenu};
  Property Message{SettingId::Message};
  Property Guide{SettingId::Guide};
  Property SmsUser{SettingId::SmsUser};
  Property SmsUrl{SettingId::SmsUrl};
  Property SmsKey{SettingId::SmsKey};
  Property MailUser{SettingId::MailUser};
  Property MailPass{SettingId::MailPass};
  Property MailServer{SettingId::MailServer};
  Property MailNick{SettingId::MailNick};
  Property MailSender{SettingId::MailSender};
};

}  // namespace vrel
