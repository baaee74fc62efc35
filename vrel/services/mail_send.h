// Sending one HTML mail for a page: the procedure behind Lib's Mail.
//
// The account comes from the settings (MailUser, MailPass, MailServer, MailNick, MailSender; an
// empty MailNick or MailSender becomes MailUser and stays so). The mail goes through "JMAIL.Message"
// (Server.CreateObject) in UTF-8 when the response's character set is utf-8, else in GBK. Failures
// give false with the reason in the current Lib's Errmsg, never an error to the page; the
// password never appears there.
#pragma once

#include "vrel/base/variant.h"

namespace vrel {

inline constexpr const char* kMailNotConfigured = "邮件发送参数未设置";
inline constexpr const char* kMailComponentMissing = "无法创建 jmail 实例,请检查是否安装 jamil";

Variant SendMail(const Variant& recipient, const Variant& subject, const Variant& body);

}  // namespace vrel
