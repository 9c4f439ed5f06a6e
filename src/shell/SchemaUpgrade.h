#pragma once
// Bringing a database made by an older release up to the current schema, in place. Every
// connection set-up of a session runs it (TUniMainModule::UpgradeSessionDB); a database
// whose Settings row 1 "Version" already holds the current version costs one read.
//
// The stored version picks the first step; each step leads into the next:
//
//     step 1  from 3.0.0 .. 3.0.7                    Items.Photo becomes VARCHAR(250)
//     step 2  from 3.0.8 .. 3.0.17                   cost and tax columns
//     step 3  from 3.0.18, 5.0.0 .. 5.0.3            web-shop columns and tables
//     step 4  from 3.0.19 .. 3.0.23 (and after 3)    employees, custody, assets, custody cash
//
// Versions are whole texts compared exactly. A version in none of the lists (a newer
// release's, a mistyped one) is reported, naming both versions where it is a later
// release's, and left as it is: nothing is changed.
//
// Every addition tests first whether its table, column or index is there, so a run that
// stopped half-way is resumed by the next connection. A failing statement ends the run:
// what the earlier statements made stays, the version is not written.
//
// One session at a time: the run holds a lock of the process for the database and the
// database's own lock (the server's advisory lock, the file database's write lock), so two
// sessions connecting at once never run the steps side by side; the second finds the
// version written by the first.
//
// Stored passwords still in the letter-pair code become hashes after the steps, outside
// the lock: a row at a time, each in a short unit, so other sessions' writes never wait
// for the hashing.
//
// Nothing is shown while the steps run (a browser request waits for them); the result
// carries the message the session shows.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/BiTextError.h"
#include "lib/Tx11AdoConnection.h"
#include "schema/TableDef.h"

namespace tallyra {

enum class TUpgradeOutcome {
    NotConnected,    // the session has no open connection: nothing to do
    Current,         // the stored version is the current one
    Upgraded,        // the steps ran and the current version is stored
    UnknownVersion,  // the stored version is in none of the lists: nothing changed
    Failed,          // a statement failed; the version was not written
};

struct TUpgradeResult {
    TUpgradeOutcome outcome = TUpgradeOutcome::NotConnected;
    std::string storedVersion;  // the version found before the run
    std::vector<int> stepsRun;  // the steps that completed, in order
    std::string error;          // Failed: the database's message and the failing statement
    TBiText message;            // what the session shows; empty when there is nothing to say

    bool Ok() const { return outcome != TUpgradeOutcome::UnknownVersion && outcome != TUpgradeOutcome::Failed; }
};

// The first step for a stored version: 1 to 4, 0 for the current version, -1 for a version
// in none of the lists.
int FirstUpgradeStep(std::string_view storedVersion);
// Whether a version in none of the lists is a later release's: three whole numbers joined
// by dots, without blanks or leading zeros, above the current version.
bool IsNewerVersion(std::string_view storedVersion);
// The refusal of a stored version this program does not know (garbage, a blank too many).
TBiText UnknownVersionText(std::string_view storedVersion);
// The refusal of a later release's database, naming its version and this program's.
TBiText NewerVersionText(std::string_view storedVersion);
// The refusal of a stored version in none of the lists: a later release's or unknown.
TBiText RefusedVersionText(std::string_view storedVersion);

class TDBUpgrade {
public:
    explicit TDBUpgrade(Tx11AdoConnection& connection);

    // The version test and the steps, under the locks (see above).
    TUpgradeResult UpgradeDatabase();

    // Existence tests on the connection's catalogue. Names compare without regard to case:
    // the server keeps unquoted names in lower case. The table names and a table's columns
    // are read once and kept until the run changes the schema or takes the upgrade's lock:
    // every connection asks these, and most find a current database.
    bool TableExists(std::string_view table);
    bool FieldExists(std::string_view table, std::string_view column);
    bool IndexExists(std::string_view table, std::string_view index);

private:
    struct Addition {
        std::string table;
        schema::Column column;
    };

    // The steps (SchemaUpgradeSteps.cpp).
    void Step1();
    void Step2();
    void Step3();
    void Step4();
    // The password columns wide enough for hashes; true when already so.
    bool PasswordColumnsReady();
    void UpgradePasswordColumns();
    // Names, codes and barcodes unique without regard to case (SchemaUpgradeCaseKeys.cpp):
    // true when every such index compares lower(); the upgrade replaces the others, but
    // keeps an index whose column already holds twins and logs them.
    bool CaseFreeKeysReady();
    void UpgradeCaseFreeKeys();
    // A file database whose keys on lower() were computed by SQLite's ASCII-only lower()
    // gets them computed again with every script's capitals folded; a unique key that then
    // meets twins ("Thé" and "THÉ") goes back to comparing letter case, as above.
    bool FoldedKeysReady();
    void RebuildFoldedKeys();
    // Other documents' numbers in 32-bit columns on the server, and name search indexes
    // folding every letter form the searches fold (SchemaUpgradeRepairs.cpp): true when
    // nothing is left to do.
    bool DocumentNumbersReady();
    void WidenDocumentNumbers();
    bool SearchKeysReady();
    void UpgradeSearchKeys();
    // The documents' and the tills' lines keyed by item, batch, expiry and day in one index
    // (where earlier releases wrote two).
    bool LineKeysReady();
    void WidenLineKeys();
    // The server's stock-row delete trigger logs the row's store with its key.
    bool StockLogTriggersReady();
    void RenewStockLogTriggers();
    // The cashiers' ends of day (POS_CheckOut and its lines), with the slips earlier
    // releases handed over counted, so that no end of day counts them again.
    bool EndOfDayTablesReady();
    void AddEndOfDayTables();
    // Kits hold no stock of their own: the rows earlier releases kept for a kit received or
    // returned (its parts counted beside it) are emptied, each one logged.
    bool KitStockRowsReady();
    void EmptyKitStockRows();
    // The login and registration counts every server process shares.
    bool ThrottleTablesReady();
    void MakeThrottleTables();
    // The row the server processes compare to see another's settings save.
    bool SettingsVersionReady();
    void MakeSettingsVersion();
    // The catalogue's version with the triggers on Items that raise it, and the indexes the
    // shop's pages are read by.
    bool CatalogueVersionReady();
    void MakeCatalogueVersion();
    // The delivery state "Process done", seeded misspelt by earlier releases, spelt right.
    bool DeliveryStateNamesReady();
    void SpellDeliveryStateNames();
    // On the server, the tables updated in place at every posting leave room on their
    // pages (schema/TableDef.h). A database made before gets the option: its new pages are
    // filled so, the pages it has stay as they are until rewritten.
    bool PageFillReady();
    void LeaveRoomForUpdates();
    // Stored letter-pair codes become hashes, row by row, outside the upgrade's lock.
    void ConvertStoredPasswords();

    // Each runs in a unit of its own inside the upgrade's unit, so a failure undoes only
    // itself; a failure raises db::DbError naming the statement.
    void Execute(const std::string& sql);
    void AddMissingColumns(const std::vector<Addition>& additions);
    // Creates the table with its indexes and, when the database receives seed rows for it,
    // those rows, in one unit; an existing table only gets the indexes it lacks.
    void EnsureTable(std::string_view name);
    void EnsureIndexes(const schema::TableDef& table);
    // The indexes we add for the frequent queries, on every table that has none of them yet.
    void EnsureTuningIndexes();
    // Inserts the rows whose key is missing (the user lists' rows that older releases
    // lacked), in one unit. Never raises: a failure undoes the unit, is written to the
    // library log and gives false, and the upgrade goes on.
    bool InsertMissingRows(const std::vector<schema::SeedRows>& seeds, std::string_view name);
    void RetypePhotoColumn();
    void RecreateItemsPhotosUnlessCurrent();
    void WidenPasswordColumn(std::string_view table);

    // The stored version: the value of Setting_id 1 (the shared row first); found is false
    // when there is no such row.
    std::string ReadStoredVersion(bool& found);
    TUpgradeResult RunLocked();

    const std::vector<db::ColumnInfo>& ColumnsOf(std::string_view table);
    void ForgetCatalogue();

    Tx11AdoConnection& conn_;
    std::string statement_;  // the statement being run, for the failure's message
    std::optional<std::vector<std::string>> tableNames_;
    // The stored definitions of the indexes the repairs check, read once (see
    // StoredKeyDefinitions), and again under the upgrade's lock.
    const std::map<std::string, std::string>& StoredKeyDefinitions();
    std::optional<std::map<std::string, std::string>> keyDefinitions_;
    std::map<std::string, std::vector<db::ColumnInfo>> columns_;  // by the table's name in lower case
};

// The card and cheque slips a database marked handed over before it recorded its ends of
// day, counted by one end of day per terminal (number 1) into the empty end-of-day tables:
// the upgrade and the migration of an older database.
void RecordEarlierHandOvers(db::Connection& db);

// Runs the upgrade on the session's connection; logs a failure or an unknown version to the
// library log. Returns the result for the session to show its message.
TUpgradeResult RunDBUpgrade(Tx11AdoConnection& connection);

}  // namespace tallyra
