#include "vrel/automation/class_tables.h"

#include <typeindex>
#include <unordered_map>

#include "vrel/admin/lib_fck.h"
#include "vrel/automation/component_tables.h"
#include "vrel/automation/lib_table.h"
#include "vrel/base/error.h"
#include "vrel/data/db/connection.h"
#include "vrel/data/db/db_components.h"
#include "vrel/data/db/field.h"
#include "vrel/data/db/recordset.h"
#include "vrel/frame/lib.h"
#include "vrel/frame/lib_config.h"
#include "vrel/lists/lib_record.h"
#include "vrel/lists/lib_record1.h"
#include "vrel/services/dictionary.h"
#include "vrel/services/file_system.h"

namespace vrel {

const MemberTable* MemberTableOf(const Object& object) {
  if (auto* described = dynamic_cast<const TableObject*>(&object)) return &described->Members();
  // The classes that keep their headers free of the automation layer, one line each.
  static const std::unordered_map<std::type_index, const MemberTable*> tables = {
      {typeid(Lib), &LibTable()},
      {typeid(Lib_Config), &LibConfigTable()},
      {typeid(Lib_Record), &LibRecordTable()},
      {typeid(Lib_Record1), &LibRecord1Table()},
      {typeid(Lib_Fck), &LibFckTable()},
      {typeid(FileSystemObject), &FileSystemObjectTable()},
      {typeid(Connection), &ConnectionTable()},
      {typeid(Recordset), &RecordsetTable()},
      {typeid(Field), &FieldTable()},
      {typeid(Catalog), &CatalogTable()},
      {typeid(Dictionary), &DictionaryTable()},
  };
  auto it = tables.find(typeid(object));
  return it == tables.end() ? nullptr : it->second;
}

std::optional<Variant> DefaultValue(Object& object) {
  if (const MemberTable* table = MemberTableOf(object)) {
    const Member* member = table->Find("");
    if (!member || member->RequiredCount() > 0) return std::nullopt;
    return MemberTable::Call(*member, object, CallKind::Method, {});
  }
  try {
    return object.Invoke("", CallKind::PropertyGet, {});
  } catch (const ScriptError& e) {
    if (e.number() == err::kNoSuchMember || e.number() == err::kWrongArgumentCount) return std::nullopt;
    throw;
  }
}

}  // namespace vrel
