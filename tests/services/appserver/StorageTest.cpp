/*
 * Runs one storage contract against each backend. Every StorageTest starts from a new database
 * with a single ITEMS row, A1 with quantity 1. The tests check value kinds, parameter binding,
 * transaction guards, recovery after errors, read-only refusal, sinks that stop early and
 * visibility across connections. CursorTest covers cursors fetched in portions. The PgStorage
 * tests call static helpers directly and need no server. The parameterised suites are instantiated
 * once per entry of AllBackends.
 */
#include <gtest/gtest.h>

#include "services/appserver/PgStorage.h"
#include "tests/services/appserver/TestBackends.h"

namespace {

class StorageTest : public ::testing::TestWithParam<TestBackend> {
protected:
    void SetUp() override {
        // SKIP_WITHOUT_BACKEND returns from SetUp before any connection is made, and gtest then
        // skips the test body.
        SKIP_WITHOUT_BACKEND(db);
        storage = db.Connect();
        storage->ExecuteScript(
            "CREATE TABLE ITEMS (CODE VARCHAR(10) NOT NULL PRIMARY KEY, NAME VARCHAR(40), QTY INTEGER, "
            "PRICE DOUBLE PRECISION);"
            "INSERT INTO ITEMS VALUES ('A1', '甲', 1, 1.5);");
        // The test creates its own table, so reads from client text must be granted on it;
        // QueryReadOnly and the read checks below rely on that grant.
        TTestDatabase::AllowClientReads(*storage);
    }
    TTestDatabase db{GetParam()};
    std::unique_ptr<TStorage> storage;
};

TEST_P(StorageTest, ValuesRoundTripWithTheirKinds) {
    // Execute returns the number of affected rows, here one. The typed null makes NAME come back
    // as null rather than as empty text.
    EXPECT_EQ(1, storage->Execute("INSERT INTO ITEMS (CODE, NAME, QTY, PRICE) VALUES (?, ?, ?, ?)",
                                  {"B2", Variant::Null(), 42, 0.25}));
    TRowCollector rows;
    // ORDER BY CODE puts the setup row A1 at index 0 and B2 at index 1, and the checks below
    // depend on that order.
    storage->Query("SELECT CODE, NAME, QTY, PRICE FROM ITEMS ORDER BY CODE", {}, rows);
    ASSERT_EQ(4u, rows.Columns.size());
    EXPECT_EQ("CODE", rows.Columns[0].Name);
    // The column metadata carries the declared VARCHAR length of 10 and maps INTEGER and DOUBLE
    // PRECISION to the Integer and Float kinds.
    EXPECT_EQ(10, rows.Columns[0].Size);
    EXPECT_EQ(TColumnType::Integer, rows.Columns[2].Type);
    EXPECT_EQ(TColumnType::Float, rows.Columns[3].Type);
    ASSERT_EQ(2u, rows.Rows.size());
    EXPECT_EQ("甲", rows.Rows[0][1].AsString());
    EXPECT_TRUE(rows.Rows[1][1].IsNull());
    EXPECT_EQ(VarType::Integer, rows.Rows[1][2].Type());
    EXPECT_EQ(42, rows.Rows[1][2].AsInteger());
    EXPECT_DOUBLE_EQ(0.25, rows.Rows[1][3].AsDouble());
}

TEST_P(StorageTest, QuotesInValuesStayValues) {
    // The value closes the quote and appends a DELETE. Bound as a parameter, it must be stored
    // verbatim, and a count of 2 shows that no second statement ran.
    const std::string tricky = "x'); DELETE FROM ITEMS; --";
    storage->Execute("INSERT INTO ITEMS (CODE, NAME) VALUES (?, ?)", {"Q", tricky});
    EXPECT_EQ(tricky, storage->QueryValue("SELECT NAME FROM ITEMS WHERE CODE = ?", {"Q"}).AsString());
    EXPECT_EQ(2, storage->QueryValue("SELECT COUNT(*) FROM ITEMS").AsInteger());
}

TEST_P(StorageTest, TransactionGuardRollsBackUnlessCommitted) {
    {
        // Without Commit, the guard rolls back when it is destroyed, so the DELETE is undone and
        // the single row remains.
        TTransaction tx(*storage);
        storage->Execute("DELETE FROM ITEMS");
        EXPECT_TRUE(storage->InTransaction());
    }
    EXPECT_FALSE(storage->InTransaction());
    EXPECT_EQ(1, storage->QueryValue("SELECT COUNT(*) FROM ITEMS").AsInteger());
    {
        TTransaction tx(*storage);
        storage->Execute("DELETE FROM ITEMS");
        // After Commit the destructor leaves the work in place, so the table ends empty.
        tx.Commit();
    }
    EXPECT_EQ(0, storage->QueryValue("SELECT COUNT(*) FROM ITEMS").AsInteger());
}

TEST_P(StorageTest, AFailedStatementLeavesTheConnectionUsable) {
    // A1 already exists, so this insert breaks the primary key, and the next call names an unknown
    // column. Both must throw EStorageError, and the count afterwards shows the connection still
    // answers.
    EXPECT_THROW(storage->Execute("INSERT INTO ITEMS (CODE) VALUES (?)", {"A1"}), EStorageError);
    EXPECT_THROW(storage->Query("SELECT NOPE FROM ITEMS", {}, *std::make_unique<TRowCollector>()), EStorageError);
    EXPECT_EQ(1, storage->QueryValue("SELECT COUNT(*) FROM ITEMS").AsInteger());
}

TEST_P(StorageTest, ReadOnlyQueriesRefuseEveryWrite) {
    struct Case {
        const char* name;
        const char* sql;
    };
    // Each write form must be refused, including a write hidden after a semicolon and a function
    // call that is not a plain read. After each refusal no transaction may be left open.
    const Case refused[] = {
        {"insert", "INSERT INTO ITEMS (CODE) VALUES ('Z')"},
        {"update", "UPDATE ITEMS SET NAME = 'x'"},
        {"delete", "DELETE FROM ITEMS"},
        {"drop", "DROP TABLE ITEMS"},
        {"create", "CREATE TABLE X (A INTEGER)"},
        {"second statement", "SELECT 1 FROM ITEMS; DELETE FROM ITEMS"},
        {"write in sub-select", "SELECT * FROM ITEMS WHERE CODE IN (SELECT 'x') ; UPDATE ITEMS SET QTY = 0"},
        {"function handing out raw pointers", "SELECT fts3_tokenizer('simple')"},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name);
        TRowCollector rows;
        EXPECT_THROW(storage->QueryReadOnly(c.sql, {}, rows), EStorageError);
        EXPECT_FALSE(storage->InTransaction());
    }
    // The setup row still has its original name, which shows that none of the refused statements
    // changed data.
    EXPECT_EQ(1, storage->QueryValue("SELECT COUNT(*) FROM ITEMS WHERE NAME = ?", {"甲"}).AsInteger());

    TRowCollector rows;
    // A trailing line comment is not a second statement and must be accepted.
    storage->QueryReadOnly("SELECT CODE FROM ITEMS WHERE QTY = ? -- trailing comment", {1}, rows);
    ASSERT_EQ(1u, rows.Rows.size());
    EXPECT_EQ("A1", rows.Rows[0][0].AsString());
}

TEST_P(StorageTest, SinkMayStopEarly) {
    for (int i = 0; i < 5; ++i) storage->Execute("INSERT INTO ITEMS (CODE) VALUES (?)", {"R" + std::to_string(i)});
    struct FirstTwo : TRowSink {
        int seen = 0;
        void OnColumns(const std::vector<TColumnInfo>&) override {}
        // Returning false stops the query. The first row makes seen 1 and returns true; the second
        // makes it 2 and returns false, so no third row arrives even though six exist.
        bool OnRow(std::vector<Variant>&) override { return ++seen < 2; }
    } sink;
    storage->Query("SELECT CODE FROM ITEMS", {}, sink);
    EXPECT_EQ(2, sink.seen);
    // Six rows, A1 plus R0 to R4, show that the stopped query left both the data and the
    // connection intact.
    EXPECT_EQ(6, storage->QueryValue("SELECT COUNT(*) FROM ITEMS").AsInteger());
}

TEST_P(StorageTest, TwoConnectionsSeeCommittedWork) {
    auto other = db.Connect();
    // The insert runs outside any transaction, so the second connection must see it at once.
    storage->Execute("INSERT INTO ITEMS (CODE) VALUES ('C3')");
    EXPECT_EQ(2, other->QueryValue("SELECT COUNT(*) FROM ITEMS").AsInteger());
    // The lowercase name still finds ITEMS, so table lookup does not depend on case.
    EXPECT_TRUE(other->TableExists("items"));
    EXPECT_FALSE(other->TableExists("NOSUCH"));
}

INSTANTIATE_TEST_SUITE_P(Backends, StorageTest, ::testing::ValuesIn(AllBackends()), BackendName);

TEST(PgStorage, TheReaderLogsInWithItsOwnNameAndNoPasswordOfTheOwner) {
    struct Case {
        const char* conninfo;
        const char* reader;
    };
    // Both the key/value form and the URI form come out as key/value text, with keys in
    // alphabetical order and every value single-quoted. The owner's user and password are replaced
    // by the reader role and an empty password. A backslash-escaped quote inside a value is kept.
    const Case cases[] = {
        {"host=db port=5433 user=owner password=secret dbname=velmora",
         "dbname='velmora' host='db' port='5433' user='velmora_reader_demo' password=''"},
        {"postgresql://owner:secret@db:5433/velmora?connect_timeout=10",
         "connect_timeout='10' dbname='velmora' host='db' port='5433' user='velmora_reader_demo' password=''"},
        {"dbname='o\\'brien'", "dbname='o\\'brien' user='velmora_reader_demo' password=''"},
    };
    // The reader role is a fixed prefix followed by the company name in lowercase.
    EXPECT_EQ("velmora_reader_demo", TPgStorage::ReaderRole("DEMO"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.conninfo);
        EXPECT_EQ(c.reader, TPgStorage::ReaderConnInfo(c.conninfo, TPgStorage::ReaderRole("DEMO")));
    }
    // A quoted value that never ends cannot be parsed and throws EStorageError.
    EXPECT_THROW(TPgStorage::ReaderConnInfo("host='unterminated", "r"), EStorageError);
}

TEST(PgStorage, PlaceholdersAreNumberedOutsideQuotesAndComments) {
    // Question marks inside single-quoted literals, inside double-quoted identifiers and in a line
    // comment up to its newline are left alone. The two bare ones become $1 and $2 in the order
    // they appear.
    EXPECT_EQ("SELECT '?' , $1, \"a?\" -- ?\n, $2", TPgStorage::NumberPlaceholders("SELECT '?' , ?, \"a?\" -- ?\n, ?"));
}

}  // namespace

namespace {

// There is no SetUp here, so each test checks for the backend itself before connecting.
class CursorTest : public ::testing::TestWithParam<TestBackend> {
protected:
    TTestDatabase db{GetParam()};
};

TEST_P(CursorTest, FetchesInPortionsWhileOtherStatementsRun) {
    SKIP_WITHOUT_BACKEND(db);
    auto storage = db.Connect();
    storage->ExecuteScript("CREATE TABLE N (V INTEGER NOT NULL PRIMARY KEY)");
    TTestDatabase::AllowClientReads(*storage);
    for (int i = 1; i <= 5; ++i) storage->Execute("INSERT INTO N VALUES (?)", {i});
    // The condition V > 1 leaves rows 2 to 5. Each Fetch appends at most two rows to the same
    // collector.
    auto cursor = storage->OpenCursor("SELECT V FROM N WHERE V > ? ORDER BY V", {1});
    TRowCollector rows;
    EXPECT_TRUE(cursor->Fetch(2, rows));
    {
        // A committed write on the same connection between two fetches must not disturb the open
        // cursor.
        TTransaction tx(*storage);
        storage->Execute("INSERT INTO N VALUES (9)");
        tx.Commit();
    }
    while (cursor->Fetch(2, rows)) {
    }
    // Rows 2 to 5 must come first and in order. Whether row 9 also appears is left open, so only
    // the first four rows are checked.
    ASSERT_GE(rows.Rows.size(), 4u);
    EXPECT_EQ(2, rows.Rows[0][0].AsInteger());
    EXPECT_EQ(5, rows.Rows[3][0].AsInteger());
    EXPECT_EQ("V", rows.Columns.at(0).Name);
}

// More rows than the server hands over at once: the rows after the first batch
// continue where it ended, in order, whether the cursor is read to its end or
// given up early (and the storage goes on either way).
TEST_P(CursorTest, ReadsPastTheFirstBatchOrStopsEarly) {
    SKIP_WITHOUT_BACKEND(db);
    auto storage = db.Connect();
    storage->ExecuteScript("CREATE TABLE N (V INTEGER NOT NULL PRIMARY KEY)");
    TTestDatabase::AllowClientReads(*storage);
    constexpr int kRows = 2500;
    {
        TTransaction tx(*storage);
        // The recursive query generates 1 to kRows in a single statement, with the upper bound
        // passed as a parameter, and the guard commits it once.
        storage->Execute("INSERT INTO N (V) WITH RECURSIVE R(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM R WHERE I < ?) "
                         "SELECT I FROM R",
                         {kRows});
        tx.Commit();
    }
    // Three rounds show that cursors which are opened, drained or abandoned leave the storage
    // ready for the next round.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        auto cursor = storage->OpenCursor("SELECT V FROM N ORDER BY V", {});
        TRowCollector rows;
        while (cursor->Fetch(100, rows)) {
        }
        ASSERT_EQ(static_cast<size_t>(kRows), rows.Rows.size());
        // Row i must hold i + 1. At 100 rows per fetch, the 25 portions must join without gaps or
        // repeats.
        for (int i = 0; i < kRows; ++i)
            if (rows.Rows[i][0].AsInteger() != i + 1) FAIL() << "row " << i << " is " << rows.Rows[i][0].AsString();

        auto abandoned = storage->OpenCursor("SELECT V FROM N ORDER BY V DESC", {});
        TRowCollector some;
        EXPECT_TRUE(abandoned->Fetch(10, some));
        EXPECT_EQ(kRows, some.Rows.at(0)[0].AsInteger());
        // Dropping the cursor after 10 of the 2,500 rows must close it. The count and the
        // InTransaction check that follow show the storage is back to normal.
        abandoned.reset();
        EXPECT_EQ(kRows, storage->QueryValue("SELECT COUNT(*) FROM N").AsInteger());
        EXPECT_FALSE(storage->InTransaction());
    }
}

TEST_P(CursorTest, RefusesWrites) {
    SKIP_WITHOUT_BACKEND(db);
    auto storage = db.Connect();
    storage->ExecuteScript("CREATE TABLE N (V INTEGER)");
    TTestDatabase::AllowClientReads(*storage);
    // Cursors accept only reads. A plain write and a write after a semicolon both throw when the
    // cursor is opened, and no transaction is left behind.
    EXPECT_THROW(storage->OpenCursor("DELETE FROM N", {}), EStorageError);
    EXPECT_THROW(storage->OpenCursor("SELECT V FROM N; DELETE FROM N", {}), EStorageError);
    EXPECT_FALSE(storage->InTransaction());
}

INSTANTIATE_TEST_SUITE_P(Backends, CursorTest, ::testing::ValuesIn(AllBackends()), BackendName);

}  // namespace
