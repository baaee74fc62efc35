/*
 * Builds one mail from the object's fields and delivers it in an SMTP session, with Invoke
 * offering the same fields and calls to scripts. Send is the outer layer: it runs SendOrRaise and
 * turns an exception into error_, a log line and then either false or a raised error. SendOrRaise
 * checks the data before it connects, then greets the server, moves to TLS if offered, logs in if
 * it can and hands over the message. Recipients and log lines stay in the object, so a second Send
 * goes to the same list and adds to the same log.
 */
#include "vrel/services/mail_message.h"

#include <Poco/Net/Context.h>
#include <Poco/Net/MailMessage.h>
#include <Poco/Net/MailRecipient.h>
#include <Poco/Net/NetException.h>
#include <Poco/Net/SSLManager.h>
#include <Poco/Net/SecureSMTPClientSession.h>
#include <Poco/Net/SMTPClientSession.h>
#include <Poco/Timespan.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <random>

#include "vrel/base/charset.h"
#include "vrel/base/error.h"
#include "vrel/base/text.h"
#include "vrel/frame/host/component_registry.h"

namespace vrel {

namespace {

constexpr long kTimeoutSeconds = 30;

// Needs text on both sides of the "@": "a@b" passes, "@b" and "a@" do not. The refused characters
// would end a header line or delimit addresses, and the result is later placed between "<" and ">"
// and in SMTP commands.
bool ValidAddress(std::string_view address) {
  size_t at = address.find('@');
  return at != std::string_view::npos && at > 0 && at + 1 < address.size() &&
         address.find_first_of("\r\n<>, \t\"") == std::string_view::npos;
}

// Sixteen random hex digits and a process-wide counter make the id unique; the counter is atomic
// because several threads may send at once. The longest id is 27 characters, well within the
// buffer. `from` must have passed ValidAddress, so the "@" is there.
std::string MessageId(std::string_view from) {
  static std::atomic<unsigned> counter{0};
  std::random_device device;
  std::string domain(from.substr(from.find('@') + 1));
  char id[64];
  std::snprintf(id, sizeof id, "%08x%08x.%u", device(), device(), counter++);
  return "<" + std::string(id) + "@" + domain + ">";
}

// What the server offers in its EHLO reply ("250-recorder", "250-STARTTLS", "250-AUTH PLAIN LOGIN"):
// the keywords of the lines after the first, which only names the server (a host called
// "auth.example.com" offers no AUTH).
struct Extensions {
  bool starttls = false;
  bool auth = false;
  std::vector<std::string> mechanisms;  // upper case
};

// Upper-casing first lets the keywords be compared directly. "250-AUTH PLAIN LOGIN" loses its
// first four characters, splits into three words and yields the mechanisms PLAIN and LOGIN.
Extensions ReadExtensions(const std::string& ehlo) {
  Extensions offered;
  std::vector<std::string> lines = Split(UCase(ehlo), "\n");
  for (size_t i = 1; i < lines.size(); ++i) {
    std::string line = Trim(Replace(lines[i], "\r", ""));
    if (line.size() >= 4 && (line[3] == '-' || line[3] == ' ')) line = line.substr(4);
    // "AUTH=LOGIN PLAIN" is how older clients were told; servers still send it beside "AUTH ...".
    std::vector<std::string> words;
    for (const std::string& word : Split(Replace(line, "=", " "), " ")) {
      if (!word.empty()) words.push_back(word);
    }
    if (words.empty()) continue;
    if (words[0] == "STARTTLS") offered.starttls = true;
    if (words[0] == "AUTH") {
      offered.auth = true;
      // A server that sends both AUTH forms leaves duplicates here, which is fine because Has only
      // tests for presence.
      offered.mechanisms.insert(offered.mechanisms.end(), words.begin() + 1, words.end());
    }
  }
  return offered;
}

bool Has(const std::vector<std::string>& words, std::string_view word) {
  return std::find(words.begin(), words.end(), word) != words.end();
}

}  // namespace

// "[::1]:587" gives host "::1" and port 587; a plain "mail.example.com" gives port 25. Whatever
// cannot be read raises kMailError instead of falling back to the default port.
std::pair<std::string, unsigned short> MailServerAddress(std::string_view server) {
  std::string text = Trim(server);
  std::string host = text;
  std::string port_text;
  if (text.starts_with("[")) {
    size_t close = text.find(']');
    if (close == std::string::npos) Raise(kMailError, "Invalid mail server: " + text);
    host = text.substr(1, close - 1);
    if (close + 1 < text.size()) {
      if (text[close + 1] != ':') Raise(kMailError, "Invalid mail server: " + text);
      port_text = text.substr(close + 2);
    }
  } else if (size_t colon = text.find(':'); colon != std::string::npos && text.find(':', colon + 1) == std::string::npos) {
    // Reached only with exactly one colon. An unbracketed IPv6 address such as "::1" has more, so
    // it stays whole as the host.
    host = text.substr(0, colon);
    port_text = text.substr(colon + 1);
  }
  unsigned long port = 25;
  // The test for a trailing ":" catches "host:", whose empty port would otherwise pass for a
  // missing one and mean 25.
  if (!port_text.empty() || text.ends_with(":")) {
    // At most five digits reach stoul, so it cannot overflow; "99999" passes here and fails the
    // range check below.
    if (port_text.empty() || port_text.size() > 5 || port_text.find_first_not_of("0123456789") != std::string::npos) {
      Raise(kMailError, "Invalid mail server port: " + port_text);
    }
    port = std::stoul(port_text);
  }
  if (host.empty()) Raise(kMailError, "No mail server is given");
  if (port == 0 || port > 65535) Raise(kMailError, "Invalid mail server port: " + port_text);
  return {host, static_cast<unsigned short>(port)};
}

// A bad address raises at once, even when silent is set, because silent only governs Send.
void MailMessage::AddRecipient(std::string_view address, std::string_view name) {
  std::string a = Trim(address);
  if (!ValidAddress(a)) Raise(kMailError, "Invalid recipient address: " + a);
  recipients_.push_back({a, std::string(name)});
}

void MailMessage::Note(std::string_view line) {
  if (logging) log_ += std::string(line) + "\r\n";
}

bool MailMessage::Send(std::string_view server) {
  error_.clear();
  // The first matching handler wins, so std::exception, the common base, comes last. Poco's what()
  // gives just the kind of error; displayText adds the details.
  try {
    SendOrRaise(server);
    return true;
  } catch (const ScriptError& e) {
    error_ = e.description();
  } catch (const Poco::Exception& e) {
    error_ = e.displayText();
  } catch (const std::exception& e) {
    error_ = e.what();
  }
  // Servers may echo what they were sent; a password must not travel on in the message.
  if (!MailServerPassword.empty()) error_ = Replace(error_, MailServerPassword, "******");
  // Logged after the masking, so the log gets the masked text too.
  Note("Error: " + error_);
  // Raised outside the try, so it reaches the caller; error_ stays set in both cases.
  if (!silent) Raise(kMailError, error_);
  return false;
}

void MailMessage::SendOrRaise(std::string_view server) {
  if (recipients_.empty()) Raise(kMailError, "No recipient is given");
  if (!ValidAddress(Trim(From))) Raise(kMailError, "Invalid sender address: " + From);
  std::string charset = Charset.empty() ? "utf-8" : Charset;
  // Checked before the first FromUtf8 call and before any connection is made.
  if (!IsKnownCharset(charset)) Raise(kMailError, "Unknown character set " + charset);
  auto [host, port] = MailServerAddress(server);

  Poco::Net::MailMessage message;
  std::string from = Trim(From);
  // The name is converted before encoding because encodeWord only labels the bytes with the
  // character set and does not convert them. The recipient names and the subject need the same
  // order.
  message.setSender(FromName.empty() ? from
                                     : Poco::Net::MailMessage::encodeWord(FromUtf8(FromName, charset), charset) +
                                           " <" + from + ">");
  for (const Recipient& r : recipients_) {
    std::string shown =
        r.name.empty() ? r.address
                       : Poco::Net::MailMessage::encodeWord(FromUtf8(r.name, charset), charset) + " <" + r.address + ">";
    message.addRecipient(Poco::Net::MailRecipient(Poco::Net::MailRecipient::PRIMARY_RECIPIENT, r.address, shown));
  }
  message.setSubject(Poco::Net::MailMessage::encodeWord(FromUtf8(Subject, charset), charset));
  message.set("Mime-Version", "1.0");
  message.set("Message-ID", MessageId(from));
  message.set("X-Priority", std::to_string(Priority));
  // A ContentType that is set goes out as written while the body's bytes follow Charset, so the
  // two must name the same character set.
  message.setContentType(ContentType.empty() ? "text/plain; charset=" + charset : ContentType);
  message.setContent(FromUtf8(Body, charset), Poco::Net::MailMessage::ENCODING_BASE64);

  Note("Connecting to " + host + ":" + std::to_string(port));
  Poco::Net::SecureSMTPClientSession session(host, port);
  // Set before open, which waits for the server's greeting. It bounds a single wait, not the whole
  // exchange.
  session.setTimeout(Poco::Timespan(kTimeoutSeconds, 0));
  session.open();
  std::string ehlo;
  std::string me = "localhost";
  // sendCommand returns the reply code and puts the text into ehlo; any 2xx code counts as
  // success, 250 / 100 being 2.
  if (session.sendCommand("EHLO", me, ehlo) / 100 != 2) {
    Raise(kMailError, "The mail server refused EHLO: " + ehlo);
  }
  Extensions offered = ReadExtensions(ehlo);
  if (offered.starttls) {
    static std::once_flag ssl;
    // Poco's SSL setup is process-wide, so one flag serves all messages and threads.
    std::call_once(ssl, [] { Poco::Net::initializeSSL(); });
    // No key, certificate or CA path is given; the final true loads the system's default CAs,
    // against which the server's certificate is checked. 9 is the longest chain accepted.
    Poco::Net::Context::Ptr context = new Poco::Net::Context(Poco::Net::Context::TLS_CLIENT_USE, "", "", "",
                                                             Poco::Net::Context::VERIFY_RELAXED, 9, true);
    // A refused STARTTLS ends the send; it does not carry on unencrypted.
    if (!session.startTLS(context)) Raise(kMailError, "The mail server did not start TLS");
    Note("TLS started");
    // SMTP requires a fresh EHLO after STARTTLS, and many servers offer AUTH only then. The new
    // answer replaces the old one entirely, so the login below rests on what was said over TLS.
    if (session.sendCommand("EHLO", me, ehlo) / 100 != 2) {
      Raise(kMailError, "The mail server refused EHLO after STARTTLS: " + ehlo);
    }
    offered = ReadExtensions(ehlo);
  }
  // As curl's SMTP client does: log in when the server offers authentication, and send without it
  // to a relay that offers none (one that trusts its network), so that the password is never sent
  // to a server that did not ask for it.
  if (!MailServerUsername.empty()) {
    if (!offered.auth) {
      Note("The mail server offers no authentication: sending without logging in");
    } else {
      const bool plain = Has(offered.mechanisms, "PLAIN");
      // A server that offers only, say, CRAM-MD5 is an error, not a reason to send without logging
      // in.
      if (!plain && !Has(offered.mechanisms, "LOGIN")) {
        Raise(kMailError, "The mail server offers no authentication this component supports (PLAIN, LOGIN): " +
                              Join(offered.mechanisms, " "));
      }
      Note("Authenticating as " + MailServerUsername + (plain ? " (PLAIN)" : " (LOGIN)"));
      session.login(plain ? Poco::Net::SMTPClientSession::AUTH_PLAIN : Poco::Net::SMTPClientSession::AUTH_LOGIN,
                    MailServerUsername, MailServerPassword);
    }
  }
  // Poco throws when the server refuses the sender or a recipient, so the count logged next covers
  // accepted addresses.
  session.sendMessage(message);
  Note("Sent to " + std::to_string(recipients_.size()) + " recipient(s)");
  try {
    session.close();
  } catch (...) {
    // The mail is accepted; a lost QUIT changes nothing.
  }
}

Variant MailMessage::Invoke(std::string_view name, CallKind kind, std::span<Variant> args) {
  std::string n = LCase(name);
  auto arg = [&](size_t i) -> Variant { return i < args.size() ? args[i] : Variant(); };
  bool put = kind == CallKind::PropertyLet;
  // Reads or writes the given field depending on the call kind; it captures put and args by
  // reference and is used only within this call.
  auto text = [&](std::string& field) -> Variant {
    if (put) return field = args.back().Text(), Variant();
    return Variant(field);
  };
  if (n == "silent") {
    if (put) return silent = args.back().ToBool(), Variant();
    return Variant(silent);
  }
  if (n == "logging") {
    if (put) return logging = args.back().ToBool(), Variant();
    return Variant(logging);
  }
  if (n == "priority") {
    if (put) return Priority = args.back().ToLong(), Variant();
    return Variant(static_cast<int32_t>(Priority));
  }
  if (n == "charset") return text(Charset);
  if (n == "contenttype") return text(ContentType);
  if (n == "fromname") return text(FromName);
  if (n == "from") return text(From);
  if (n == "mailserverusername") return text(MailServerUsername);
  if (n == "mailserverpassword") {
    if (put) return MailServerPassword = args.back().Text(), Variant();
    Raise(err::kNoSuchMember);  // write-only: scripts never read the password back
  }
  if (n == "subject") return text(Subject);
  if (n == "body") return text(Body);
  if (n == "addrecipient") return AddRecipient(arg(0).Text(), arg(1).Text()), Variant();
  // Answers False only when silent is set; otherwise a failure leaves through the exception.
  if (n == "send") return Variant(Send(arg(0).Text()));
  if (n == "close") return Close(), Variant();
  if (n == "errormessage") return Variant(error_);
  if (n == "log") return Variant(log_);
  return Object::Invoke(name, kind, args);
}

void RegisterMailComponent() {
  static std::once_flag once;
  std::call_once(once, [] {
    ComponentRegistry::Instance().Register(kMailProgId, [] { return std::make_shared<MailMessage>(); });
  });
}

}  // namespace vrel
