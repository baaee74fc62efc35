/*
 * Turns property assignments on a Lib_Config into writes to the calling thread's Settings.
 * AssignSetting first handles the ids that need a conversion or a side effect; the others go
 * through SlotOf and are stored unchanged. Reading a property back uses the same id-to-field
 * mapping. Navs, Help and Search need a current Lib when they are assigned, because its script
 * name or search key is merged into the text then, not when the setting is read.
 */
#include "vrel/frame/lib_config.h"

#include "vrel/base/text.h"
#include "vrel/data/connection_address.h"
#include "vrel/frame/host_objects.h"
#include "vrel/frame/lib.h"

namespace vrel {
namespace {

// Charset has no field, so it yields null and must be handled before a caller dereferences the
// result. SearchForm and SearchUrl share one field: the later assignment wins.
Variant* SlotOf(Settings& s, SettingId id) {
  switch (id) {
    case SettingId::DB: return &s.DB;
    case SettingId::MySQL: return &s.MySQL;
    case SettingId::tbPre: return &s.tbPre;
    case SettingId::CachePre: return &s.CachePre;
    case SettingId::XmlHttp: return &s.XmlHttp;
    case SettingId::Title: return &s.Title;
    case SettingId::Titleurl: return &s.Titleurl;
    case SettingId::Navs: return &s.Navs;
    case SettingId::Help: return &s.Help;
    case SettingId::Search: return &s.Search;
    case SettingId::SearchValues: return &s.SearchValues;
    case SettingId::SearchForm:
    case SettingId::SearchUrl: return &s.SearchForm;
    case SettingId::Url: return &s.Url;
    case SettingId::Src: return &s.Src;
    case SettingId::Charset: return nullptr;
    case SettingId::LogoutURL: return &s.LogoutURL;
    case SettingId::MemberURL: return &s.MemberURL;
    case SettingId::UserName: return &s.UserName;
    case SettingId::DiyMenu: return &s.DiyMenu;
    case SettingId::SysMenu: return &s.SysMenu;
    case SettingId::Message: return &s.Message;
    case SettingId::Guide: return &s.Guide;
    case SettingId::SmsUser: return &s.SmsUser;
    case SettingId::SmsUrl: return &s.SmsUrl;
    case SettingId::SmsKey: return &s.SmsKey;
    case SettingId::MailUser: return &s.MailUser;
    case SettingId::MailPass: return &s.MailPass;
    case SettingId::MailServer: return &s.MailServer;
    case SettingId::MailNick: return &s.MailNick;
    case SettingId::MailSender: return &s.MailSender;
  }
  return nullptr;
}

// "$this" (exact case) stands for the running script's file name. A value that is not text holds
// no "$this" and is stored as it is.
std::string WithThis(const std::string& text) {
  return Replace(text, "$this", RequireCurrentLib().This.Text());
}

Variant WithThis(const Variant& value) {
  if (!value.IsString()) {
    // The result is dropped: the call only makes a non-text value need a current Lib just as text
    // does.
    RequireCurrentLib();
    return value;
  }
  return WithThis(value.Str());
}

// "true" and "false" in any case stay bare switches. Other text is an address that gets the
// encoded search key: "$this?act=s" gains "&key=...", "find.asp" gains "?key=...".
std::string SearchAddress(const Variant& value) {
  std::string text = value.Text();
  std::string lower = LCase(text);
  if (lower != "true" && lower != "false") {
    text += text.find('?') != std::string::npos ? "&key=" : "?key=";
    text += HostServer().URLEncode(RequireCurrentLib().This_key.Text());
  }
  return WithThis(text);
}

// File names can be appended directly to the result: "img\icons" becomes "img/icons/", and empty
// text becomes "/".
std::string SourcePrefix(const Variant& value) {
  std::string text = Replace(value.ToString(), "\\", "/");
  if (text.empty() || text.back() != '/') text += '/';
  return text;
}

}  // namespace

void AssignSetting(SettingId id, const Variant& value) {
  Settings& s = ThreadSettings();
  switch (id) {
    case SettingId::Navs: s.Navs = WithThis(value); return;
    case SettingId::Help: s.Help = WithThis(value); return;
    case SettingId::Search: s.Search = SearchAddress(value); return;
    case SettingId::Src: s.Src = SourcePrefix(value); return;
    case SettingId::Charset: HostResponse().CharSet(value.ToString()); return;
    case SettingId::DB:
      // Stored first, since the derivation is handed only the settings and works from this field.
      s.DB = value;
      DeriveConnectionSettings(s);
      return;
    default: *SlotOf(s, id) = value;
  }
}

Variant Lib_Config::ReadableProperty::value() const { return *SlotOf(ThreadSettings(), id()); }

}  // namespace vrel
