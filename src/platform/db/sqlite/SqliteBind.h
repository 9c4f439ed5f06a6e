#pragma once
// Binding one value to a SQLite statement the way the file database stores it, for the
// parts of the layer that run their own statements (the row reader, the bulk writer).
#include <sqlite3.h>

#include "platform/rtl/Variant.h"

namespace tallyra::db {

// Whole money amounts as integers, the rest as the double nearest to the four decimals
// (which reads back as the same Currency); texts and blobs are bound without a copy, so they
// must outlive the step. Returns SQLite's result code.
inline int BindSqliteValue(sqlite3_stmt* stmt, int at, const Variant& v) {
    switch (v.kind()) {
        case Variant::Kind::Empty:
        case Variant::Kind::Null:
            return sqlite3_bind_null(stmt, at);
        case Variant::Kind::Bool:
        case Variant::Kind::Int:
        case Variant::Kind::Int64:
            return sqlite3_bind_int64(stmt, at, v.AsInt64());
        case Variant::Kind::Float:
            return sqlite3_bind_double(stmt, at, v.AsFloat());
        case Variant::Kind::Money: {
            const Currency c = v.AsCurrency();
            return c.Raw() % Currency::Scale == 0 ? sqlite3_bind_int64(stmt, at, c.Trunc())
                                                  : sqlite3_bind_double(stmt, at, c.ToDouble());
        }
        case Variant::Kind::Text: {
            const std::string_view t = v.AsText();
            return sqlite3_bind_text64(stmt, at, t.data(), t.size(), SQLITE_STATIC, SQLITE_UTF8);
        }
        case Variant::Kind::Bytes: {
            const Blob& b = *v.AsBlob();
            return sqlite3_bind_blob64(stmt, at, b.data(), b.size(), SQLITE_STATIC);
        }
    }
    return SQLITE_MISUSE;
}

}  // namespace tallyra::db
