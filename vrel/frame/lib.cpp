#include "vrel/frame/lib.h"

#include <chrono>
#include <cmath>
#include <ctime>

#include "vrel/base/error.h"
#include "vrel/base/text.h"
#include "vrel/data/field_buffer.h"
#include "vrel/data/shared_connection.h"
#include "vrel/frame/clock.h"
#include "vrel/frame/host_objects.h"
#include "vrel/frame/settings.h"
#include "vrel/lists/list_state.h"

namespace vrel {
namespace {

thread_local Lib* current_lib = nullptr;

// A request number ("p", "id"): numeric text without "," becomes the whole number at or below it.
// Anything else is 0. Values beyond the 32-bit range are held at its ends, so that a forged page
// number cannot make every list page fail with an overflow.
int32_t WholeNumberOf(const std::string& text) {
  if (text.empty() || text.find(',') != std::string::npos) return 0;
  Variant value(text);
  if (!value.IsNumeric()) return 0;
  double whole = std::floor(value.ToDouble());
  if (std::isnan(whole)) return 0;
  if (whole >= 2147483647.0) return 2147483647;
  if (whole <= -2147483648.0) return -2147483647 - 1;
  return static_cast<int32_t>(whole);
}

std::string FileNameOf(const std::string& script_name) {
  size_t slash = script_name.find_last_of("/\\");
  return slash == std::string::npos ? script_name : script_name.substr(slash + 1);
}

}  // namespace

Lib* CurrentLib() { return current_lib; }

Lib& RequireCurrentLib() {
  if (!current_lib) Raise(err::kObjectRequired, "Object required: no Lib on this thread");
  return *current_lib;
}

Lib::Lib() {
  ScriptStart = SecondsSinceMidnight();
  AttachHostObjects();
  ResetFieldBuffer();
  ResetListColumns();
  RenewSharedConnection();
  Fck = std::make_shared<Lib_Fck>();
  Fck->Init();
  Fso = std::make_shared<FileSystemObject>();
  Prm = std::make_shared<Lib_Config>();
  DB = std::make_shared<Lib_Record>();
  DB1 = std::make_shared<Lib_Record1>();
  current_lib = this;
  Reg = std::make_shared<RegExp>();
  Reg->Global(true);
  Reg->IgnoreCase(true);
  DataQuerys = 0;
  ReadRequestValues();
  ApplyCreationDefaults(ThreadSettings());
}

Lib::~Lib() {
  if (!terminated_) Term();
  if (current_lib == this) current_lib = nullptr;
}

void Lib::ReadRequestValues() {
  This = FileNameOf(HostRequest().ServerVariables("script_name"));
  This_p = Getvar("p");
  This_id = Getvar("id");
  This_act = LCase(Getvar("act").Str());
  This_key = Getvar("key");
  This_url = Getvar("url");
  This_ajax = Getvar("ajax");

  std::string query = HostRequest().QueryString();
  This_QS = query.empty() ? This : Variant(LCase(This.Str() + "?" + query));
  This_ajax = LCase(This_ajax.Str()) == "true";

  int32_t page = WholeNumberOf(This_p.Str());
  This_p = page < 1 ? 1 : page;
  int32_t id = WholeNumberOf(This_id.Str());
  This_id = id < 0 ? 0 : id;
}

Variant Lib::Getvar(const Variant& vAttr, const Variant& vlen) {
  std::string text = HostRequest().Item(vAttr.Text());
  // Most request values hold no quote and no blank at either end: they are kept as they are.
  if (text.find('\'') != std::string::npos) text = Replace(text, "'", "''");
  if (!text.empty() && (text.front() == ' ' || text.back() == ' ')) text = Trim(text);
  if (vlen.ToDouble() > 0) return StrLen(text, vlen, "");
  return text;
}

Variant Lib::Version() {
  // Year minus 2008, ".", ten plus the month, and the two-digit day of the release (2009-10-12).
  constexpr int kYear = 2009, kMonth = 10, kDay = 12;
  std::string day = (kDay < 10 ? "0" : "") + std::to_string(kDay);
  return std::to_string(kYear - 2008) + "." + std::to_string(10 + kMonth) + day;
}

Variant Lib::DatabaseType() {
  const std::string& dialect = ThreadSettings().Dialect;
  if (dialect == "access") return "Access";
  if (dialect == "mysql") return "MySQL";
  if (dialect == "mssql") return "MsSQL";
  return Variant();
}

void Lib::Term() {
  if (terminated_) return;
  terminated_ = true;
  try {
    long querys = DataQuerys.IsNumeric() ? static_cast<long>(DataQuerys.ToDouble()) : 0;
    CloseSharedConnectionIfUsed(querys);
  } catch (...) {
    // Term never fails.
  }
  ReleaseSharedConnection();
  DB.reset();
  DB1.reset();
  current_lib = nullptr;
  Fck.reset();
  Prm.reset();
  Reg.reset();
  ReleaseHostObjects();
}

}  // namespace vrel
