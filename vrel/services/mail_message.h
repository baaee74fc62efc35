// MailMessage: the mail component "JMAIL.Message", one HTML or text mail sent over SMTP (Poco Net).
//
//   auto mail = std::make_shared<MailMessage>();
//   mail->silent = true;
//   mail->Charset = "gbk"; mail->ContentType = "text/html; charset=gbk";
//   mail->AddRecipient("reader@example.com");
//   mail->From = "site@example.com"; mail->FromName = "网站";
//   mail->MailServerUsername = "site@example.com"; mail->MailServerPassword = "...";
//   mail->Subject = "标题"; mail->Body = "<p>正文</p>";
//   bool sent = mail->Send("smtp.example.com:25");   // "host" or "host:port"
//
// Texts are UTF-8 inside the library and go out in Charset: the subject and sender name as RFC 2047
// words, the body base64-encoded. Send says EHLO, switches to TLS when the server offers STARTTLS
// (certificates verified), authenticates when a user name is set and the server offers AUTH (PLAIN
// when offered, else LOGIN; a relay that offers no AUTH gets the mail without a login, and never
// the password), and sends the mail; time-outs bound every step. With `silent` a failure makes Send return false
// and leaves the reason in ErrorMessage; otherwise it raises ScriptError. The password never
// appears in ErrorMessage, in Log or in an error description.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "vrel/base/object.h"
#include "vrel/base/variant.h"

namespace vrel {

inline constexpr const char* kMailProgId = "JMAIL.Message";
inline constexpr int kMailError = -2147467259;

class MailMessage : public Object {
 public:
  std::string TypeName() const override { return "Message"; }
  // The properties below by name (FromName also as "fromname", ...), AddRecipient(address[, name]),
  // Send(server), Close, and the read-only ErrorMessage and Log.
  Variant Invoke(std::string_view name, CallKind kind, std::span<Variant> args) override;

  void AddRecipient(std::string_view address, std::string_view name = "");
  bool Send(std::string_view server);
  void Close() {}

  bool silent = false;
  bool logging = false;
  std::string Charset = "utf-8";
  std::string ContentType = "text/plain";
  std::string FromName;
  std::string From;
  std::string MailServerUsername;
  std::string MailServerPassword;
  std::string Subject;
  std::string Body;
  int Priority = 3;

  const std::string& ErrorMessage() const { return error_; }
  const std::string& Log() const { return log_; }

 private:
  void SendOrRaise(std::string_view server);
  void Note(std::string_view line);

  struct Recipient {
    std::string address;
    std::string name;
  };
  std::vector<Recipient> recipients_;
  std::string error_;
  std::string log_;
};

// Splits "host" or "host:port" (default port 25); "[v6]:port" is accepted too.
std::pair<std::string, unsigned short> MailServerAddress(std::string_view server);

// Puts "JMAIL.Message" into the component registry; only the first call registers (see
// RegisterHttpComponents in http_fetch.h). SendMail calls it.
void RegisterMailComponent();

}  // namespace vrel
