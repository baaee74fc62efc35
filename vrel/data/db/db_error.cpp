#include "vrel/data/db/db_error.h"

#include "vrel/base/error.h"

namespace vrel::db_err {
namespace {

std::string DescriptionOf(int number) {
  switch (number) {
    case kBadArgument:
      return "Arguments are of the wrong type, are out of acceptable range, or are in conflict with "
             "one another.";
    case kNoCurrentRecord:
      return "Either BOF or EOF is True, or the current record has been deleted. Requested operation "
             "requires a current record.";
    case kNotSupported: return "Object or provider is not capable of performing requested operation.";
    case kItemNotFound:
      return "Item cannot be found in the collection corresponding to the requested name or ordinal.";
    case kObjectClosed: return "Operation is not allowed when the object is closed.";
    case kObjectOpen: return "Operation is not allowed when the object is open.";
    case kDatabaseExists: return "Database already exists.";
    default: return "Unspecified error";
  }
}

}  // namespace

void Raise(int number) { throw ScriptError(number, DescriptionOf(number)); }
void Raise(int number, const std::string& description) { throw ScriptError(number, description); }

}  // namespace vrel::db_err
