/*
 * Opens an Access file with libmdb, reads its catalog and writes the user tables one after another
 * into an SQLite database. KindOf sorts a column's Access type into a Kind, which decides both the
 * type declared in CREATE TABLE and how the fetched text becomes a Variant. Rows pass through text
 * buffers bound to the columns, so binding has to come before fetching. One transaction spans the
 * whole copy and is committed after the last table.
 */
#include "shell/AccessSource.h"

#include <mdbtools.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/db/Connection.h"
#include "platform/db/TableWriter.h"
#include "platform/db/Transaction.h"

namespace tallyra {
namespace {

// These deleters let unique_ptr release libmdb's C structures when an exception leaves the
// conversion. The table definition lives inside the loop, so it is freed before the handle it was
// read through.
struct CloseMdb {
    void operator()(MdbHandle* m) const { mdb_close(m); }
};
struct FreeTable {
    void operator()(MdbTableDef* t) const { mdb_free_tabledef(t); }
};

// How a column is declared in the working copy, and read.
enum class Kind { Integer, Real, Exact, Text, Binary };

// Types not listed, dates among them, fall to Text and are copied as libmdb prints them.
Kind KindOf(int type) {
    switch (type) {
        case MDB_BOOL:
        case MDB_BYTE:
        case MDB_INT:
        case MDB_LONGINT:
            return Kind::Integer;
        case MDB_FLOAT:
        case MDB_DOUBLE:
            return Kind::Real;
        case MDB_MONEY:
        case MDB_NUMERIC:
            return Kind::Exact;
        case MDB_OLE:
        case MDB_BINARY:
            return Kind::Binary;
        default:
            return Kind::Text;
    }
}

// Exact shares TEXT with Text: a REAL column would turn the decimal text 12.50 into the number
// 12.5.
const char* Declared(Kind k) {
    switch (k) {
        case Kind::Integer: return "INTEGER";
        case Kind::Real: return "REAL";
        case Kind::Binary: return "BLOB";
        default: return "TEXT";
    }
}

// Doubles inner quotes, so a"b becomes "a""b"; names with blanks or SQL keywords then work as
// identifiers.
std::string Quoted(const std::string& name) {
    std::string out = "\"";
    for (char c : name) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

}  // namespace

void ConvertAccessFile(const std::filesystem::path& accessFile, const std::filesystem::path& workingCopy) {
    std::unique_ptr<MdbHandle, CloseMdb> mdb(mdb_open(accessFile.c_str(), MDB_NOFLAGS));
    if (!mdb) throw std::runtime_error("Not an Access database: " + accessFile.filename().string());
    // Set before the first fetch, since date columns are copied as the text this format yields.
    mdb_set_date_fmt(mdb.get(), "%Y-%m-%d %H:%M:%S");
    if (!mdb_read_catalog(mdb.get(), MDB_TABLE))
        throw std::runtime_error("The tables of " + accessFile.filename().string() + " cannot be read");

    // Opened after the catalog is read, so a file that is no Access database fails before this
    // point.
    db::ConnectParams params = db::ConnectParams::Sqlite(workingCopy.string());
    std::unique_ptr<db::Connection> out = db::Connection::Open(params);
    db::TransactionGuard unit(*out);
    for (unsigned i = 0; i < mdb->num_catalog; ++i) {
        auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb->catalog, i));
        if (entry->object_type != MDB_TABLE || mdb_is_system_table(entry)) continue;
        std::unique_ptr<MdbTableDef, FreeTable> table(mdb_read_table(entry));
        if (!table || !mdb_read_columns(table.get())) continue;
        const unsigned n = table->num_cols;
        std::vector<std::string> names;
        std::vector<Kind> kinds;
        // libmdb keeps the addresses of these buffers and lengths and writes to them at each
        // fetch, so neither vector may be resized after binding.
        std::vector<std::vector<char>> buffers(n, std::vector<char>(MDB_BIND_SIZE));
        std::vector<int> lengths(n, 0);
        std::string create = "CREATE TABLE " + Quoted(entry->object_name) + " (";
        for (unsigned c = 0; c < n; ++c) {
            auto* col = static_cast<MdbColumn*>(g_ptr_array_index(table->columns, c));
            names.push_back(Quoted(col->name));
            kinds.push_back(KindOf(col->col_type));
            create += (c ? ", " : "") + names.back() + " " + Declared(kinds.back());
            // libmdb numbers bound columns from 1, the column array from 0.
            mdb_bind_column(table.get(), int(c) + 1, buffers[c].data(), &lengths[c]);
        }
        out->ExecuteDirect(create + ")");
        mdb_rewind_table(table.get());
        db::TableWriter writer(*out, Quoted(entry->object_name), names);
        // Reused for all rows of the table; every branch below assigns its column, so no value of
        // the previous row stays.
        std::vector<Variant> row(n);
        while (mdb_fetch_row(table.get())) {
            for (unsigned c = 0; c < n; ++c) {
                auto* col = static_cast<MdbColumn*>(g_ptr_array_index(table->columns, c));
                const std::string text(buffers[c].data(), size_t(std::max(lengths[c], 0)));
                if (kinds[c] == Kind::Binary) {
                    size_t size = 0;
                    void* data = lengths[c] ? mdb_ole_read_full(mdb.get(), col, &size) : nullptr;
                    if (!data) {
                        row[c] = Variant::Null();
                    } else {
                        const auto* bytes = static_cast<const uint8_t*>(data);
                        row[c] = Variant(Blob(bytes, bytes + size));
                        // The block came from libmdb's malloc and the Blob holds its own copy.
                        free(data);
                    }
                } else if (col->col_type == MDB_BOOL) {
                    // A flag is never NULL; its bound text is "1" or "0".
                    row[c] = Variant(int64_t(text == "1" ? 1 : 0));
                } else if (lengths[c] == 0) {
                    // A length of 0 is the sign for NULL here, so an empty text is stored as NULL
                    // too.
                    row[c] = Variant::Null();
                } else if (kinds[c] == Kind::Integer) {
                    row[c] = Variant(int64_t(std::stoll(text)));
                } else if (kinds[c] == Kind::Real) {
                    row[c] = Variant(std::stod(text));
                } else {
                    row[c] = Variant(text);
                }
            }
            writer.Add(row);
        }
        writer.Finish();
    }
    unit.Commit();
}

}  // namespace tallyra
