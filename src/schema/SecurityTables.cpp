// Users, groups and rights, settings, per-user options, the version record and the user lists.
#include "schema/TableAreas.h"

namespace tallyra::schema {

using namespace sql;

std::vector<TableDef> SecurityTables() {
    return {
        // Users and user groups in one tree: Parent_id 0 is a group, above 0 a user of that group.
        {
            .ordinal = 1,
            .name = "secUsers",
            .columns =
                {
                    {"User_id", INTEGER, NotNull},
                    {"Parent_id", INTEGER, Default(0)},
                    {"User_name", VARCHAR(50), NotNull},
                    {"User_pass", VARCHAR(128)},  // an argon2id hash in its text form
                    {"Features", INTEGER, Default(4095)},
                    {"Expires", TINYINT, Default(0)},
                    {"Expire_date", INTEGER, Default(0)},
                    {"Expired", TINYINT, Default(0)},
                    {"Phone", VARCHAR(15)},
                    {"Email", VARCHAR(128)},
                },
            .primaryKey = PrimaryKey{{"User_id"}},
            .indexes =
                {
                    {"secUsers_K0", {"User_id"}, Unique},
                    {"secUsers_K1", {"User_name"}, Unique},
                    {"secUsers_K2", {"Parent_id", "User_id"}, Unique},
                },
        },
        // Per-user screen rights, one row per user and screen key.
        {
            .ordinal = 2,
            .name = "secUsersList",
            .columns =
                {
                    {"User_id", INTEGER, NotNull},
                    {"Sec_ID", SMALLINT, NotNull},
                    {"Sec_name", VARCHAR(50), NotNull},
                    {"Features", INTEGER, Default(0)},
                },
            .primaryKey = PrimaryKey{{"User_id", "Sec_ID"}},
        },
        // User history rows: date, time, user, screen and a remark.
        {
            .ordinal = 3,
            .name = "secLog",
            .columns =
                {
                    {"Log_date", INTEGER, NotNull},
                    {"Log_time", INTEGER, NotNull},
                    {"User_id", INTEGER, NotNull},
                    {"Sec_ID", SMALLINT},
                    {"OP_Remarks", VARCHAR(100)},
                },
            .primaryKey = PrimaryKey{{"Log_date", "Log_time", "User_id"}},
        },
        // Settings as text, keyed by id, department and user (user 0: shared, -1: installation values).
        {
            .ordinal = 4,
            .name = "Settings",
            .columns =
                {
                    {"Setting_id", INTEGER, NotNull},
                    {"Setting_name", VARCHAR(50)},
                    {"Setting_value", VARCHAR(128)},
                    {"Dept_ID", INTEGER, Default(0)},
                    {"User_ID", INTEGER, Default(0)},
                },
            .primaryKey = PrimaryKey{{"Setting_id", "Dept_ID", "User_ID"}},
        },
        // One row counting the saves of the settings, raised in the unit of each save: a server
        // process compares it with the count its copy was read at, instead of reading every
        // setting again, and so sees a save made by another process sharing the database.
        {
            .ordinal = 117,
            .name = "Settings_Version",
            .columns =
                {
                    {"Version_id", SMALLINT, NotNull},
                    {"Version", INTEGER, NotNull, Default(0)},
                },
            .primaryKey = PrimaryKey{"PK_Settings_Version", {"Version_id"}},
        },
        // The catalogue of user lists.
        {
            .ordinal = 5,
            .name = "List_Names",
            .columns =
                {
                    {"List_Id", INTEGER},
                    {"Name_a", VARCHAR(50)},
                    {"Name_e", VARCHAR(50)},
                    {"Is_system", BIT, Default(0)},
                    {"Can_Add", BIT, Default(1)},
                },
            .primaryKey = PrimaryKey{{"List_Id"}},
        },
        // The rows of the user lists (job titles, tasks, months, religions, card and expense types...).
        {
            .ordinal = 6,
            .name = "Lists",
            .columns =
                {
                    {"List_Id", INTEGER},
                    {"Item_Id", INTEGER},
                    {"Name_a", VARCHAR(50)},
                    {"Name_e", VARCHAR(50)},
                    {"Can_Del", BIT, Default(1)},
                    {"Can_Edit", BIT, Default(1)},
                },
            .primaryKey = PrimaryKey{{"List_id", "Item_id"}},
        },
        // A version record seeded with one row and read by nobody.
        {
            .ordinal = 14,
            .name = "DataVer",
            .columns =
                {
                    {"ID", SMALLINT, NotNull},
                    {"App_ver", VARCHAR(20)},
                    {"Ver_date", INTEGER},
                },
            .primaryKey = PrimaryKey{"PK_DATAVER", {"ID"}},
        },
        // Named per-user options stored as text.
        {
            .ordinal = 41,
            .name = "Options",
            .columns =
                {
                    {"User_id", SMALLINT, NotNull},
                    {"Option_name", VARCHAR(64), NotNull},
                    {"Option_data", TEXT},
                },
            .primaryKey = PrimaryKey{"PK_OPTIONS", {"User_id", "Option_name"}},
            .indexes =
                {
                    {"Options_Key_1", {"User_id", "Option_name"}},
                    {"Options_Key_2", {"Option_name"}},
                },
        },
        // Function list of an older rights model, kept empty.
        {
            .ordinal = 67,
            .name = "sec_Functions",
            .columns =
                {
                    {"Func_id", SMALLINT, NotNull},
                    {"Type_id", SMALLINT},
                    {"Desc_a", VARCHAR(100)},
                    {"Desc_e", VARCHAR(100)},
                    {"Unit_name", VARCHAR(50)},
                },
            .primaryKey = PrimaryKey{"PK_SEC_FUNCTIONS", {"Func_id"}},
        },
        // Function rights of the same older model, kept empty.
        {
            .ordinal = 68,
            .name = "sec_Perm",
            .columns =
                {
                    {"User_id", SMALLINT, NotNull},
                    {"Func_id", SMALLINT, NotNull},
                    {"Can_open", BIT, NotNull, Default(1)},
                    {"Can_Add", BIT, NotNull, Default(1)},
                    {"Can_Edit", BIT, NotNull, Default(1)},
                    {"Can_Del", BIT, NotNull, Default(1)},
                },
            .primaryKey = PrimaryKey{"PK_SEC_PERM", {"User_id", "Func_id"}},
        },
        // Employee groups.
        {
            .ordinal = 69,
            .name = "Table_02",
            .columns =
                {
                    {"Group_id", SMALLINT, Default(0)},
                    {"Name_a", VARCHAR(50)},
                    {"Name_e", VARCHAR(50)},
                },
            .primaryKey = PrimaryKey{{"Group_id"}},
        },
        // The stores a user may work in.
        {
            .ordinal = 89,
            .name = "Stores_user",
            .columns =
                {
                    {"Store_id", SMALLINT, NotNull},
                    {"User_id", SMALLINT, NotNull},
                },
            .primaryKey = PrimaryKey{{"Store_id", "User_id"}},
        },
    };
}

std::vector<SeedRows> SecuritySeeds() {
    return {
        {
            .table = "DataVer",
            .columns = {"ID", "App_ver", "Ver_date"},
            .rows =
                {
                    {1, "2.0.74", 20101226},
                },
        },
        {
            .table = "List_Names",
            .columns = {"List_Id", "Name_a", "Name_e", "Is_system", "Can_Add"},
            .rows =
                {
                    {1, "أنواع الوظائف", "Job titles", 0, 1},
                    {2, "المهمة", "Task titles", 0, 1},
                    {6, "أسماء الشهور", "Months", 0, 0},
                    {7, "الوظائف", "Jobs", 0, 1},
                    {8, "الديانة", "Religion", 0, 1},
                    {9, "الحالة الاجتماعية ", "Social Status", 0, 1},
                    {10, "نوع بطاقات الائتمان", "Visa types", 0, 1},
                    {11, "انواع المصروفات ", "Expense Types", 0, 1},
                },
        },
        {
            .table = "Lists",
            .columns = {"List_Id", "Item_Id", "Name_a", "Name_e", "Can_Del", "Can_Edit"},
            .rows =
                {
                    {6, 1, "يناير", "Jan", 1, 0},
                    {6, 2, "فبراير", " Feb", 1, 0},
                    {6, 3, "مارس", " Mar", 1, 0},
                    {6, 4, "أبريل", " Apr", 1, 0},
                    {6, 5, "مايو", " May", 1, 0},
                    {6, 6, "يونيو", " Jun", 1, 0},
                    {6, 7, "يوليو\t", "Jul", 1, 0},
                    {6, 8, "أغسطس", " Aug", 1, 0},
                    {6, 9, "سبتمبر", " Sep", 1, 0},
                    {6, 10, "أكتوبر", "Oct", 1, 0},
                    {6, 11, "نوفمبر", " Nov", 1, 0},
                    {6, 12, "ديسمبر", " Dec", 1, 0},
                    {8, 1, "مسلم\t", "Moslem", 1, 1},
                    {8, 2, "مسيحي", "Christian", 1, 1},
                    {8, 3, "يهودي", "Jewish", 1, 1},
                    {8, 4, "اخرى", "Other", 1, 1},
                },
        },
    };
}

}  // namespace tallyra::schema
