// Member tables of the platform components that answer Invoke on their own: the database
// Connection, Recordset, Field and Catalog, and the Scripting.Dictionary.
//
// They only describe: which names are methods and which properties (and which properties take an
// index), so that a script's rs.MoveNext() calls MoveNext and rs.EOF reads EOF. Every call goes
// on to the component's own Invoke, which checks its arguments; a name not listed here is read
// as a property.
#pragma once

#include "vrel/automation/member_table.h"

namespace vrel {

const MemberTable& ConnectionTable();
const MemberTable& RecordsetTable();
const MemberTable& FieldTable();
const MemberTable& CatalogTable();
const MemberTable& DictionaryTable();

}  // namespace vrel
