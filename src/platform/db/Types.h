#pragma once
// The vocabulary of the database layer: which engine, which field types, the flag
// literals and the error every backend throws.
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/rtl/BiTextError.h"

namespace tallyra::db {

// The numbers are the ones kept in the configuration files: 1 the file database, 2 the
// database server.
enum class EngineType { Sqlite = 1, Postgres = 2 };

// Flags are small integers on both engines; any non-zero value reads as true.
inline constexpr std::string_view SqlTrue = "1";
inline constexpr std::string_view SqlFalse = "0";

// The exact type a field is read as. Values travel as Variant: Integer as a 32-bit int,
// Int64, Float as double, Money as Currency, Text as UTF-8, Flag as bool, Blob as bytes;
// NULL as Variant::Null() whatever the type.
enum class FieldType { Integer, Int64, Float, Money, Text, Flag, Blob };

// Field type of a declared column type, read without regard to case:
// MONEY, NUMERIC, DECIMAL, CURRENCY -> Money; BIT, TINYINT, BOOL*, FLAG -> Flag;
// FLOAT, REAL, DOUBLE -> Float; BIGINT, INT8 -> Int64; other *INT* -> Integer;
// BLOB, BYTEA, IMAGE, *BINARY* -> Blob; everything else (CHAR, TEXT, dates) -> Text.
FieldType FieldTypeFromDeclared(std::string_view declaredType);
const char* FieldTypeName(FieldType type);
// The n of a declared "VARCHAR(n)", "CHAR(n)" or "NVARCHAR(n)"; 0 otherwise.
int TextSizeFromDeclared(std::string_view declaredType);

// A failure reported by the database or by the layer itself (closed connection, wrong
// number of parameters). what() is the database's own message.
class DbError : public std::runtime_error {
public:
    explicit DbError(const std::string& message, std::string sqlState = {})
        : std::runtime_error(message), sqlState_(std::move(sqlState)) {}
    // Five-character SQLSTATE on PostgreSQL; empty on SQLite.
    const std::string& SqlState() const { return sqlState_; }

private:
    std::string sqlState_;
};

// A statement the database engine itself refused: its words are for the log only (a user
// who meets it unhandled reads the bilingual failure text).
class EngineError : public DbError, public TLogOnlyError {
public:
    using DbError::DbError;
};

// The SQLSTATE the layer gives a change that was to change a row and changed none.
inline constexpr std::string_view kNoRowChangedState = "TYR01";

// A change held back to its unit's next round trip that was to change a row changed none
// (Connection::ExecuteLaterChangingRow), or a query held back that was to find one found
// none (ExecuteLaterFindingRow), and so failed its unit as a held statement that
// fails does. Whoever handles the unit's failure calls Explain once the unit has rolled
// back: the caller's own refusal, told as it would have told it at once.
class NoRowChanged : public EngineError {
public:
    NoRowChanged(const std::string& message, std::function<void()> whyNot)
        : EngineError(message, std::string(kNoRowChangedState)), whyNot_(std::move(whyNot)) {}
    void Explain() const {
        if (whyNot_) whyNot_();
    }
    const std::function<void()>& WhyNot() const { return whyNot_; }

private:
    std::function<void()> whyNot_;
};

// The error a failure of this state and message is thrown as: NoRowChanged when whyNot
// is given for a change that changed no row, EngineError otherwise.
[[noreturn]] void ThrowEngineFailure(const std::string& message, const std::string& sqlState,
                                     const std::function<void()>& whyNot);

}  // namespace tallyra::db
