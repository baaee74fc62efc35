// SendMail and Lib's Mail.
#include "vrel/services/mail_send.h"

#include <exception>
#include <vector>

#include "vrel/base/error.h"
#include "vrel/base/text.h"
#include "vrel/frame/host_objects.h"
#include "vrel/frame/lib.h"
#include "vrel/frame/settings.h"
#include "vrel/services/mail_message.h"

namespace vrel {

namespace {

// Invoke takes a span of mutable Variants, so the value needs a vector of its own; MailMessage
// reads it back with args.back().
void Let(Object& object, std::string_view name, Variant value) {
  std::vector<Variant> args{std::move(value)};
  object.Invoke(name, CallKind::PropertyLet, args);
}

Variant Call(Object& object, std::string_view name, std::vector<Variant> args) {
  return object.Invoke(name, CallKind::Method, args);
}

std::string WithoutSecret(std::string text, const std::string& secret) {
  return secret.empty() ? text : Replace(text, secret, "******");
}

}  // namespace

// Sends one HTML mail with the thread's mail settings. False comes with a reason in Errmsg, which
// is cleared first so that an old one cannot linger. The component is driven purely by name
// through Invoke.
Variant SendMail(const Variant& recipient, const Variant& subject, const Variant& body) {
  Lib& lib = RequireCurrentLib();
  Settings& settings = ThreadSettings();
  lib.Errmsg = "";
  // The defaults are written back into the settings, so later sends on this thread see them too.
  if (settings.MailNick.Text().empty()) settings.MailNick = settings.MailUser;
  if (settings.MailSender.Text().empty()) settings.MailSender = settings.MailUser;
  // Gives up only when all three are empty; a server alone is enough, since a relay may need no
  // login.
  if (settings.MailServer.Text().empty() && settings.MailPass.Text().empty() && settings.MailUser.Text().empty()) {
    lib.Errmsg = kMailNotConfigured;
    return Variant(false);
  }
  RegisterMailComponent();
  ObjectPtr mail;
  try {
    mail = HostServer().CreateObject(kMailProgId);
  } catch (const std::exception&) {
    lib.Errmsg = kMailComponentMissing;
    return Variant(false);
  }
  // Taken before the try so that both handlers can mask it.
  std::string password = settings.MailPass.Text();
  Variant result = false;
  try {
    // Set first, so that a failed Send answers False. A bad recipient still raises and is caught
    // below.
    Let(*mail, "silent", true);
    Let(*mail, "logging", true);
    // Every character set other than UTF-8 sends as GBK, "big5" included. Charset and ContentType
    // are set from the same flag so that they agree.
    bool utf8 = LCase(HostResponse().CharSet()) == "utf-8";
    Let(*mail, "Charset", utf8 ? "utf-8" : "gbk");
    Let(*mail, "ContentType", utf8 ? "text/html; charset=utf-8" : "text/html; charset=gbk");
    Call(*mail, "addrecipient", {recipient});
    Let(*mail, "fromname", settings.MailNick);
    Let(*mail, "From", settings.MailSender);
    Let(*mail, "MailServerUsername", settings.MailUser);
    Let(*mail, "MailServerPassword", settings.MailPass);
    Let(*mail, "subject", subject);
    Let(*mail, "Body", body);
    Let(*mail, "priority", int32_t{3});
    result = Call(*mail, "Send", {settings.MailServer});
    if (!result.ToBool()) {
      // A silent component answers false and keeps the reason: the page gets it in Errmsg.
      std::vector<Variant> none;
      lib.Errmsg = WithoutSecret(mail->Invoke("ErrorMessage", CallKind::PropertyGet, none).Text(), password);
    }
    Call(*mail, "Close", {});
  } catch (const ScriptError& e) {
    lib.Errmsg = WithoutSecret(e.description(), password);
    result = false;
  } catch (const std::exception& e) {
    lib.Errmsg = WithoutSecret(e.what(), password);
    result = false;
  }
  return result;
}

Variant Lib::Mail(const Variant& vUser, const Variant& vTitle, const Variant& vContent) {
  return SendMail(vUser, vTitle, vContent);
}

}  // namespace vrel
