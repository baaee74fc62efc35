// Lib members that create and change the site's tables: SetAccess, SetTable, DelTable, SetField,
// DelField, SetIndex, DelIndex. Each builds the statement of the site database's dialect and runs it
// with Execute on the shared connection.
#include "vrel/base/error.h"
#include "vrel/base/text.h"
#include "vrel/data/db/recordset.h"
#include "vrel/data/table_field.h"
#include "vrel/frame/host_objects.h"
#include "vrel/frame/lib.h"
#include "vrel/frame/settings.h"
#include "vrel/services/file_path.h"

namespace vrel {
namespace {

// None stands for a setting that names no known database; the members that switch on the dialect
// then return false without running a statement.
enum class Dialect { None, Access, MsSql, MySql };

// The comparison is exact, so just these three lower-case spellings select a dialect and other
// text gives None.
Dialect SiteDialect() {
  const std::string& d = ThreadSettings().Dialect;
  if (d == "access") return Dialect::Access;
  if (d == "mssql") return Dialect::MsSql;
  if (d == "mysql") return Dialect::MySql;
  return Dialect::None;
}

// Completes a column type with the default the dialect needs. The tests run on a lower-case copy
// while the caller's own spelling goes into the result: "INT" gives "INT DEFAULT 0", but "int
// default 5" already has a default and stays as it is.
std::string AdjustedType(const std::string& type, Dialect dialect) {
  std::string lower = LCase(type);
  if (lower.find("default") == std::string::npos && (lower.starts_with("int") || lower.starts_with("tinyint"))) {
    return type + " DEFAULT 0";
  }
  // The whole text has to match here, so a datetime type with anything after it, such as its own
  // default, passes through unchanged.
  if (lower == "datetime") {
    switch (dialect) {
      case Dialect::Access: return "DateTime Default Now()";
      case Dialect::MsSql: return "DateTime Default GETDATE()";
      case Dialect::MySql: return "DateTime Default '0000-00-00 00:00:00'";
      case Dialect::None: break;
    }
  }
  // Prefixing gives SQL Server's Unicode types: "varchar(50)" becomes "Nvarchar(50)" and "text"
  // becomes "Ntext".
  if (dialect == Dialect::MsSql && (lower.starts_with("varchar") || lower.starts_with("text"))) return "N" + type;
  return type;
}

}  // namespace

// Creates a new Access database file through ADOX. It needs no open site connection, since the
// path goes straight into the provider string. A ScriptError from resolving the path or from the
// component is turned into false with its description in Errmsg; success clears Errmsg.
bool Lib::SetAccess(const Variant& vPath) {
  try {
    ObjectPtr catalog = HostServer().CreateObject("ADOX.CataLog");
    Variant args[] = {Variant("Provider=Microsoft.Jet.OLEdb.4.0;Data Source=" + ResolvePath(vPath.Text()))};
    catalog->Invoke("Create", CallKind::Method, args);
  } catch (const ScriptError& e) {
    Errmsg = e.description();
    return false;
  }
  Errmsg = "";
  return true;
}

// The new table has one column, an auto-numbered primary key. Without a dot the key is called
// "id": "News" creates News with key id, and "News.nid" creates it with key nid.
bool Lib::SetTable(const Variant& vTableField) {
  TableField tf = SplitTableField(vTableField.Text());
  const std::string& t = tf.table;
  const std::string& f = tf.column;
  switch (SiteDialect()) {
    case Dialect::Access:
      return Execute("CREATE TABLE `" + t + "` (`" + f + "` INT IDENTITY (1, 1) NOT NULL PRIMARY KEY)");
    case Dialect::MsSql:
      return Execute("CREATE TABLE [" + t + "] ([" + f + "] INT IDENTITY (1, 1) NOT NULL PRIMARY KEY)");
    case Dialect::MySql: {
      std::string charset = ThreadSettings().MySQL.Text();
      // The charset closes the statement, so with an empty setting the CREATE would be incomplete;
      // nothing is run in that case.
      if (charset.empty()) return false;
      return Execute("CREATE TABLE `" + t + "` (`" + f + "` INT NOT NULL AUTO_INCREMENT ,PRIMARY KEY ( `" + f +
                     "` ) ) ENGINE=MyISAM DEFAULT CHARSET=" + charset + ";");
    }
    case Dialect::None: break;
  }
  return false;
}

// The owner matters for SQL Server alone, where it qualifies the table name. SQL Server and MySQL
// test for the table first, so dropping a missing one is no error there; the Access statement has
// no such test.
bool Lib::DelTable(const Variant& vTable, const Variant& vOwner) {
  std::string t = vTable.Text();
  std::string o = vOwner.Text();
  switch (SiteDialect()) {
    case Dialect::Access: return Execute("DROP TABLE `" + t + "`");
    case Dialect::MsSql:
      // The IsUserTable condition keeps the drop from running when the name belongs to another
      // kind of object, such as a view.
      return Execute("If Exists (Select * From dbo.sysobjects Where id = object_id(N'[" + o + "].[" + t +
                     "]') and OBJECTPROPERTY(id, N'IsUserTable') = 1) Drop Table [" + o + "].[" + t + "]");
    case Dialect::MySql: return Execute("DROP TABLE IF EXISTS `" + t + "`;");
    case Dialect::None: break;
  }
  return false;
}

// Adds a column and, on request, an index on it. A text without a dot raises before any statement
// runs.
bool Lib::SetField(const Variant& vTableField, const Variant& vDataType, const Variant& vIndex) {
  TableField tf = RequireTableField(vTableField.Text(), "SetField");
  Dialect dialect = SiteDialect();
  std::string y = AdjustedType(vDataType.Text(), dialect);
  bool result = false;
  switch (dialect) {
    case Dialect::Access: result = Execute("ALTER TABLE `" + tf.table + "` ADD `" + tf.column + "` " + y); break;
    case Dialect::MsSql: result = Execute("ALTER TABLE [" + tf.table + "] ADD [" + tf.column + "] " + y); break;
    case Dialect::MySql: result = Execute("ALTER TABLE `" + tf.table + "` ADD `" + tf.column + "` " + y + ";"); break;
    case Dialect::None: return false;
  }
  // The index's outcome is not part of the result, which reports the ALTER TABLE alone.
  if (vIndex.ToBool()) SetIndex(vTableField);
  return result;
}

// Removes what depends on the column first, then the column itself; the result is that of the last
// statement.
bool Lib::DelField(const Variant& vTableField) {
  TableField tf = RequireTableField(vTableField.Text(), "DelField");
  const std::string& t = tf.table;
  const std::string& f = tf.column;
  // The index has to go first because SQL Server refuses to drop a column that an index still
  // uses. A false result is ignored, so a column that never had an index is dropped all the same.
  DelIndex(vTableField);
  switch (SiteDialect()) {
    case Dialect::Access: return Execute("ALTER TABLE `" + t + "` Drop `" + f + "`");
    case Dialect::MsSql: {
      // A column with a default keeps a constraint that SQL Server will not drop with it.
      auto rs = RecordsetOf(Query("select [name] from [sysobjects] where [parent_obj]=object_id('" + t +
                                  "') and [name] like '%_" + f + "_%' and [name] like '%DF%'"));
      if (!rs) Raise(err::kObjectRequired);
      // No row means that the column has no default constraint, and the column can be dropped
      // directly.
      if (!rs->Eof()) Execute("ALTER TABLE [" + t + "] DROP CONSTRAINT [" + rs->Item(size_t{0}).ToString() + "]");
      return Execute("ALTER TABLE [" + t + "] DROP COLUMN [" + f + "]");
    }
    case Dialect::MySql: return Execute("ALTER TABLE `" + t + "` DROP `" + f + "`;");
    case Dialect::None: break;
  }
  return false;
}

// The index name differs by dialect, and DelIndex builds the same name again, so the two must
// change together. For "News.hits" it is "hits" in Access and "IX_News_hits" in SQL Server.
bool Lib::SetIndex(const Variant& vTableField) {
  TableField tf = RequireTableField(vTableField.Text(), "SetIndex");
  const std::string& t = tf.table;
  const std::string& f = tf.column;
  switch (SiteDialect()) {
    case Dialect::Access: return Execute("CREATE INDEX `" + f + "` ON `" + t + "` (`" + f + "`)");
    case Dialect::MsSql: return Execute("CREATE INDEX [IX_" + t + "_" + f + "] ON [" + t + "] ( [" + f + "] )");
    // No name is given, so MySQL calls the index after its column; DelIndex relies on that.
    case Dialect::MySql: return Execute("ALTER TABLE `" + t + "` ADD INDEX ( `" + f + "` )");
    case Dialect::None: break;
  }
  return false;
}

// Finds the index by the name SetIndex gave it. Only the SQL Server statement checks that the
// index exists; in the other dialects the database reports a missing one as an error.
bool Lib::DelIndex(const Variant& vTableField) {
  TableField tf = RequireTableField(vTableField.Text(), "DelIndex");
  const std::string& t = tf.table;
  const std::string& f = tf.column;
  switch (SiteDialect()) {
    case Dialect::Access: return Execute("DROP INDEX `" + f + "` ON `" + t + "`");
    case Dialect::MsSql:
      return Execute("IF EXISTS (SELECT [name] FROM [sysindexes] WHERE [name] = 'IX_" + t + "_" + f +
                     "') DROP INDEX [" + t + "].[IX_" + t + "_" + f + "]");
    case Dialect::MySql: return Execute("ALTER TABLE `" + t + "` DROP INDEX `" + f + "` ");
    case Dialect::None: break;
  }
  return false;
}

}  // namespace vrel
