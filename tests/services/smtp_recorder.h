// A local SMTP server on 127.0.0.1 that records what it receives: the AUTH credentials, the
// envelope and the message text. By default it offers AUTH PLAIN and LOGIN and no STARTTLS; it
// accepts only the configured account when one is set, and can be told to refuse every recipient.
// SmtpOffers makes a relay without AUTH, or one that offers STARTTLS with a certificate and, as
// submission servers do, AUTH only once TLS is on.
#pragma once

#include <Poco/Base64Decoder.h>
#include <Poco/Base64Encoder.h>
#include <Poco/Net/Context.h>
#include <Poco/Net/SSLManager.h>
#include <Poco/Net/SecureStreamSocket.h>
#include <Poco/Net/ServerSocket.h>
#include <Poco/Net/StreamSocket.h>
#include <Poco/Net/TCPServer.h>
#include <Poco/Net/TCPServerConnection.h>
#include <Poco/Net/TCPServerConnectionFactory.h>

#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

namespace vrel::testing {

// Filled bit by bit as AUTH, MAIL, RCPT and DATA arrive, and added to the list at the end of DATA.
struct ReceivedMail {
  std::string auth_user;
  std::string auth_password;
  std::string mail_from;
  std::vector<std::string> recipients;
  std::string data;  // the message as sent, dot-stuffing undone
  bool tls = false;  // it came after STARTTLS
};

struct SmtpOffers {
  bool auth = true;
  std::string name = "recorder";  // the first line of the EHLO reply
  std::string certificate_file;   // PEM; with the key, STARTTLS is offered
  std::string key_file;
};

// The account, the offers and the TLS context are set before the server starts and are only read
// after that. What changes later, the refusal flag, the mails and the transcript, is touched under
// the mutex, since sessions run on server threads.
class SmtpRecorder {
 public:
  SmtpRecorder(std::string user = "", std::string password = "", SmtpOffers offers = {})
      : state_(std::make_shared<State>()) {
    state_->user = std::move(user);
    state_->password = std::move(password);
    state_->offers = std::move(offers);
    if (!state_->offers.certificate_file.empty()) {
      Poco::Net::initializeSSL();
      // The files are read here, so a bad certificate fails the constructor and not some later
      // session. VERIFY_NONE means the server asks the client for no certificate; checking this
      // one is the client's part.
      state_->tls_context = new Poco::Net::Context(Poco::Net::Context::TLS_SERVER_USE, state_->offers.key_file,
                                                   state_->offers.certificate_file, "",
                                                   Poco::Net::Context::VERIFY_NONE);
    }
    Poco::Net::ServerSocket socket(Poco::Net::SocketAddress("127.0.0.1", 0));
    port_ = socket.address().port();
    server_ = std::make_unique<Poco::Net::TCPServer>(new Factory(state_), socket);
    server_->start();
  }
  // stop ends the accepting of new connections. A session still running has its own share of the
  // State, which therefore outlives the recorder if need be.
  ~SmtpRecorder() { server_->stop(); }

  std::string Address() const { return "127.0.0.1:" + std::to_string(port_); }
  unsigned short port() const { return port_; }
  // Takes effect in open sessions too, because the flag is read again at each RCPT.
  void RefuseRecipients() {
    std::lock_guard lock(state_->mutex);
    state_->refuse_recipients = true;
  }
  std::vector<ReceivedMail> Mails() const {
    std::lock_guard lock(state_->mutex);
    return state_->mails;
  }
  // Every line the server received, for checks that a secret never crossed in clear text.
  std::string Transcript() const {
    std::lock_guard lock(state_->mutex);
    return state_->transcript;
  }

 private:
  struct State {
    std::mutex mutex;
    std::string user;
    std::string password;
    SmtpOffers offers;
    Poco::Net::Context::Ptr tls_context;
    bool refuse_recipients = false;
    std::vector<ReceivedMail> mails;
    std::string transcript;
  };

  // Removes leading spaces only, so "MAIL FROM:<a>" and "MAIL FROM: <a>" are recorded alike.
  static std::string Trimmed(std::string text) {
    size_t start = text.find_first_not_of(' ');
    return start == std::string::npos ? "" : text.substr(start);
  }

  static std::string Decode64(const std::string& text) {
    std::istringstream in(text);
    Poco::Base64Decoder decoder(in);
    // The extra parentheses keep this from being parsed as a function declaration. The result may
    // contain zero bytes, which AUTH PLAIN relies on.
    std::string out((std::istreambuf_iterator<char>(decoder)), std::istreambuf_iterator<char>());
    return out;
  }

  // One object per client connection. The buffer and the mail being built belong to the session;
  // only what goes into State is shared.
  class Connection : public Poco::Net::TCPServerConnection {
   public:
    Connection(const Poco::Net::StreamSocket& socket, std::shared_ptr<State> state)
        : TCPServerConnection(socket), state_(std::move(state)) {}

    void run() override {
      try {
        Serve();
      } catch (...) {
        // A client that goes away ends the session.
      }
    }

   private:
    void Reply(const std::string& text) {
      std::string line = text + "\r\n";
      socket().sendBytes(line.data(), static_cast<int>(line.size()));
    }
    // Returns the next line without its CRLF, or false once the client has closed the connection.
    // A read may bring several lines or part of one: after "RSET\r\nNO" the line is "RSET" and
    // "NO" waits in the buffer for the rest. The buffer is searched before the socket is read, so
    // a line already received never blocks.
    bool ReadLine(std::string& line) {
      line.clear();
      while (true) {
        size_t end = buffer_.find("\r\n");
        if (end != std::string::npos) {
          line = buffer_.substr(0, end);
          buffer_.erase(0, end + 2);
          std::lock_guard lock(state_->mutex);
          // Login lines are logged like any others. After STARTTLS they appear decrypted, so a
          // check for clear text must look at the part before that command.
          state_->transcript += line + "\n";
          return true;
        }
        char chunk[4096];
        int n = socket().receiveBytes(chunk, sizeof chunk);
        if (n <= 0) return false;
        buffer_.append(chunk, static_cast<size_t>(n));
      }
    }
    // The credentials are noted even when they are rejected. With no account configured, any login
    // is accepted.
    bool Accept(const std::string& user, const std::string& password) {
      std::lock_guard lock(state_->mutex);
      mail_.auth_user = user;
      mail_.auth_password = password;
      return state_->user.empty() || (user == state_->user && password == state_->password);
    }
    void Serve() {
      // A client that stays silent for ten seconds causes a timeout exception, which run catches,
      // so the thread is freed.
      socket().setReceiveTimeout(Poco::Timespan(10, 0));
      Reply("220 recorder ESMTP");
      std::string line;
      while (ReadLine(line)) {
        std::string verb = line.substr(0, line.find(' '));
        // Command verbs are matched in any case. The cast to unsigned char is needed because
        // toupper is undefined for negative values.
        for (char& c : verb) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        const SmtpOffers& offers = state_->offers;
        // Worked out anew for each command, as TLS changes both. With a certificate, a plain
        // connection is offered STARTTLS and no AUTH, and after the handshake it is the other way
        // round. A command that is not offered falls through to the 502 reply.
        const bool offer_tls = state_->tls_context && !mail_.tls;
        const bool offer_auth = offers.auth && (!state_->tls_context || mail_.tls);
        if (verb == "EHLO") {
          // A hyphen after the code says that more lines follow; the last line has a space
          // instead.
          Reply("250-" + offers.name);
          if (offer_tls) Reply("250-STARTTLS");
          if (offer_auth) Reply("250-AUTH PLAIN LOGIN");
          Reply("250 8BITMIME");
        } else if (verb == "STARTTLS" && offer_tls) {
          // This reply must still go out in plain text, since the client waits for it before it
          // starts the handshake. Replacing the connection's socket then makes Reply and ReadLine
          // work over TLS.
          Reply("220 2.0.0 Ready to start TLS");
          socket() = Poco::Net::SecureStreamSocket::attach(socket(), state_->tls_context);
          buffer_.clear();  // nothing sent before the handshake counts after it
          mail_.tls = true;
        } else if (verb == "HELO" || verb == "RSET" || verb == "NOOP") {
          Reply("250 OK");
        } else if (verb == "AUTH" && offer_auth) {
          std::string rest = line.substr(5);
          if (rest.rfind("PLAIN", 0) == 0) {
            // "PLAIN " is six characters long. What follows is the token; when nothing does, the
            // client sends it as a line of its own after the 334.
            std::string token = rest.size() > 6 ? rest.substr(6) : "";
            if (token.empty()) {
              Reply("334 ");
              ReadLine(token);
            }
            std::string decoded = Decode64(token);
            // The token has the form zero, user, zero, password. For "\0a\0b" the zeros are at 0
            // and 2, which gives user "a" and password "b". If either zero is absent, Accept is
            // not called and the login is refused.
            size_t first = decoded.find('\0');
            size_t second = decoded.find('\0', first + 1);
            bool ok = first != std::string::npos && second != std::string::npos &&
                      Accept(decoded.substr(first + 1, second - first - 1), decoded.substr(second + 1));
            Reply(ok ? "235 2.7.0 Authentication successful" : "535 5.7.8 Authentication credentials invalid");
          } else {
            // Any mechanism other than PLAIN is handled as LOGIN: two prompts, each answered by
            // one base64 line.
            std::string user, password;
            Reply("334 VXNlcm5hbWU6");
            ReadLine(user);
            Reply("334 UGFzc3dvcmQ6");
            ReadLine(password);
            bool ok = Accept(Decode64(user), Decode64(password));
            Reply(ok ? "235 2.7.0 Authentication successful" : "535 5.7.8 Authentication credentials invalid");
          }
        } else if (verb == "MAIL") {
          // Ten characters is the length of "MAIL FROM:", as eight is that of "RCPT TO:" below.
          mail_.mail_from = Trimmed(line.substr(10));
          Reply("250 OK");
        } else if (verb == "RCPT") {
          bool refuse;
          {
            // The flag is copied so that the lock is released before the reply is written to the
            // network.
            std::lock_guard lock(state_->mutex);
            refuse = state_->refuse_recipients;
          }
          if (refuse) {
            Reply("550 5.1.1 No such user here");
          } else {
            mail_.recipients.push_back(Trimmed(line.substr(8)));
            Reply("250 OK");
          }
        } else if (verb == "DATA") {
          Reply("354 End data with <CR><LF>.<CR><LF>");
          // A line holding a single dot ends the message. A line that starts with two dots loses
          // one, so "..a" becomes ".a", and each line gets its CRLF back.
          std::string data;
          while (ReadLine(line) && line != ".") data += (line.rfind("..", 0) == 0 ? line.substr(1) : line) + "\r\n";
          mail_.data = data;
          {
            // Stored before the final 250, so a client whose send has returned will find its mail
            // in Mails.
            std::lock_guard lock(state_->mutex);
            state_->mails.push_back(mail_);
          }
          // The next mail on this connection starts empty, login included. The TLS flag is carried
          // over because it describes the connection and decides what is offered.
          const bool tls = mail_.tls;
          mail_ = ReceivedMail{};
          mail_.tls = tls;
          Reply("250 OK queued");
        } else if (verb == "QUIT") {
          Reply("221 Bye");
          return;
        } else {
          Reply("502 Command not implemented");
        }
      }
    }

    std::shared_ptr<State> state_;
    std::string buffer_;
    ReceivedMail mail_;
  };

  class Factory : public Poco::Net::TCPServerConnectionFactory {
   public:
    explicit Factory(std::shared_ptr<State> state) : state_(std::move(state)) {}
    Poco::Net::TCPServerConnection* createConnection(const Poco::Net::StreamSocket& socket) override {
      // The server takes over the new connection object and deletes it when the session is done.
      return new Connection(socket, state_);
    }

   private:
    std::shared_ptr<State> state_;
  };

  std::shared_ptr<State> state_;
  unsigned short port_ = 0;
  std::unique_ptr<Poco::Net::TCPServer> server_;
};

}  // namespace vrel::testing
