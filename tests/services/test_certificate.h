// A self-signed certificate for 127.0.0.1, made with the openssl command in a folder of its own,
// for the test servers that speak TLS. While a TrustedCertificate lives, OpenSSL clients of this
// process (through SSL_CERT_FILE, read whenever a client context loads the default CAs) trust it
// and nothing else.
#pragma once

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>

namespace vrel::testing {

class TrustedCertificate {
 public:
  TrustedCertificate() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vrel-tls-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    folder_ = pattern;
    certificate_file_ = folder_ + "/cert.pem";
    key_file_ = folder_ + "/key.pem";
    const std::string command =
        "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 -subj /CN=127.0.0.1"
        " -addext subjectAltName=IP:127.0.0.1 -keyout " + key_file_ + " -out " + certificate_file_ +
        " >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) throw std::runtime_error("openssl could not make a certificate");
    if (const char* before = std::getenv("SSL_CERT_FILE")) previous_ = before;
    setenv("SSL_CERT_FILE", certificate_file_.c_str(), 1);
  }
  ~TrustedCertificate() {
    if (previous_) {
      setenv("SSL_CERT_FILE", previous_->c_str(), 1);
    } else {
      unsetenv("SSL_CERT_FILE");
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  TrustedCertificate(const TrustedCertificate&) = delete;
  TrustedCertificate& operator=(const TrustedCertificate&) = delete;

  const std::string& certificate_file() const { return certificate_file_; }
  const std::string& key_file() const { return key_file_; }

 private:
  std::string folder_;
  std::string certificate_file_;
  std::string key_file_;
  std::optional<std::string> previous_;
};

}  // namespace vrel::testing
