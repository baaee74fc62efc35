#include "vrel/data/db/connection.h"

#include "vrel/base/error.h"
#include "vrel/data/db/db_error.h"
#include "vrel/data/db/invoke_support.h"
#include "vrel/data/db/recordset.h"

namespace vrel {

Connection::~Connection() = default;

void Connection::Open(std::string_view connection_string, std::string_view user, std::string_view password,
                      int) {
  if (driver_) db_err::Raise(db_err::kObjectOpen);
  std::string text(connection_string.empty() ? std::string_view(connection_string_) : connection_string);
  std::string opened = text;
  if (!user.empty()) opened += ";User ID=" + std::string(user);
  if (!password.empty()) opened += ";Password=" + std::string(password);
  driver_ = OpenDriver(opened);
  connection_string_ = std::move(text);
  provider_ = driver_->Provider();
}

std::unique_ptr<Cursor> Connection::Run(std::string_view sql, CursorKind kind, std::optional<FirstRead> first_read) {
  if (!driver_) db_err::Raise(db_err::kObjectClosed);
  StatementTrace trace{provider_, std::string(sql), {}};
  try {
    trace.sent = driver_->Translate(sql);
  } catch (...) {
    trace.sent = trace.statement;
    ReportStatement(trace);
    throw;
  }
  ReportStatement(trace);
  return driver_->OpenCursor(trace, kind, first_read);
}

std::shared_ptr<Recordset> Connection::Execute(std::string_view sql) {
  std::unique_ptr<Cursor> rows = Run(sql, CursorKind::kForwardOnly);
  if (!rows) return std::make_shared<Recordset>();
  return std::make_shared<Recordset>(std::move(rows), 0);
}

void Connection::Close() {
  if (!driver_) db_err::Raise(db_err::kObjectClosed);
  driver_.reset();
}

void Connection::ConnectionString(std::string_view text) {
  if (driver_) db_err::Raise(db_err::kObjectOpen);
  connection_string_ = text;
}

Variant Connection::Invoke(std::string_view name, CallKind kind, std::span<Variant> args) {
  if (SameName(name, "Open")) {
    Open(ArgOr(args, 0, "").Text(), ArgOr(args, 1, "").Text(), ArgOr(args, 2, "").Text(),
         ArgOr(args, 3, -1).ToLong());
    return {};
  }
  if (SameName(name, "Execute")) return Variant(Execute(RequiredArg(args, 0).ToString()));
  if (SameName(name, "Close")) {
    Close();
    return {};
  }
  if (SameName(name, "State")) return Variant(State());
  if (SameName(name, "Provider")) return Variant(Provider());
  if (SameName(name, "ConnectionString")) {
    if (kind == CallKind::PropertyLet) {
      ConnectionString(RequiredArg(args, args.empty() ? 0 : args.size() - 1).ToString());
      return {};
    }
    return Variant(ConnectionString());
  }
  return Object::Invoke(name, kind, args);
}

std::shared_ptr<Connection> NewConnectionObject() { return std::make_shared<Connection>(); }

}  // namespace vrel
