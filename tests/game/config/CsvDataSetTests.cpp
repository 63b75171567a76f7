// The CSV reader: separators, cells taken literally, typed conversions, remote header checks and
// field overrides, and texts that break the table's rules.
#include "engine/core/Log.h"
#include "game/config/DataSetConfigCSV.h"
#include "tests/game/config/FakeRemoteConfig.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "TestSupport.h"

using namespace Frostmere::Runtime::Database;

namespace {

// Feeds small CSV texts, and the shipped economy table, to the data set and checks what comes back
// as text, integer, float and Boolean. A text goes in at construction, may be replaced for one
// build by a remote file, and becomes a table in InitData, which also applies single-cell
// overrides from the remote config it is given. Reads happen only after that build. Bad cells fall
// back to defaults, bad remote texts fall back to the shipped one, and a bad shipped text leaves
// an empty table; the log says which of these table faults was met.
DataSetConfigCSV MakeCsv(std::string text, EDataSetSeparatorType separator, std::vector<std::string> keys) {
    return DataSetConfigCSV("Shop", "Shop", "shop", std::move(text), separator, std::move(keys));
}

// Builds the table and hands out a reference to it, so callers keep the data set in a named
// variable while they read. Without a remote the build uses no single-cell overrides.
const DataCSV& Build(DataSetConfigCSV& csv, const Engine::IRemoteConfig* remote = nullptr) {
    csv.InitData(remote);
    return *csv.GetCsvData();
}

} // namespace

TEST(CsvDataSet, ReadsEachSeparatorAndDetectsItFromTheHeader) {
    struct Case {
        char separator;
        EDataSetSeparatorType type;
    };
    for (const Case c : {Case{',', EDataSetSeparatorType::Csv}, Case{'\t', EDataSetSeparatorType::Tsv},
                         Case{';', EDataSetSeparatorType::Semicolon}}) {
        SCOPED_TRACE(static_cast<int>(c.type));
        std::string text = "id,value,price\ncoins,5,2.5\n";
        // The values hold no commas of their own, so swapping the character changes the separator
        // and leaves the cells as they were.
        std::replace(text.begin(), text.end(), ',', c.separator);
        // Only the header line is passed in, without its line break.
        EXPECT_EQ(DataSetConfigCSV::DetectSeparator(text.substr(0, text.find('\n'))), c.type);
        auto csv = MakeCsv(text, c.type, {"value", "price"});
        const DataCSV& data = Build(csv);
        EXPECT_EQ(data.GetInt("coins", "value"), 5);
        EXPECT_FLOAT_EQ(data.GetFloat("coins", "price"), 2.5f);
        EXPECT_EQ(data.GetInt("coins", "price"), 0); // a decimal point is no integer
        EXPECT_EQ(data.GetString("coins", "price"), "2.5");
        EXPECT_EQ(data.GetAllKeys(), std::vector<std::string>{"coins"});
    }
}

TEST(CsvDataSet, QuotedCellsAreSplitLiterallyAndRowsFollowTheRules) {
    // Quotes do not protect a comma, so the "q" row splits into four cells: q, "x, y" and z, with
    // a quote mark left on each half. The header has three columns, so z is dropped. The row with
    // an empty id and the blank line are skipped, but an id of two spaces is kept untrimmed. The
    // last row ends in an empty cell that must read as empty text, with no carriage return left in
    // it.
    auto csv = MakeCsv("id,a,b\r\n"
                       "q,\"x,y\",z\r\n"
                       ",skipped,row\r\n"
                       "\r\n"
                       "  ,blank,id\r\n"
                       "tail,1,\r\n",
                       EDataSetSeparatorType::Csv, {"a", "b"});
    const DataCSV& data = Build(csv);
    EXPECT_EQ(data.GetString("q", "a"), "\"x");
    EXPECT_EQ(data.GetString("q", "b"), "y\"");
    EXPECT_EQ(data.GetAllKeys(), (std::vector<std::string>{"q", "  ", "tail"}));
    EXPECT_EQ(data.GetString("tail", "b"), "");
}

TEST(CsvDataSet, ConvertsCellsByTypeRules) {
    struct Case {
        const char* cell;
        int integer;
        float number;
        bool boolean;
    };
    // Integers allow outer spaces and a sign, but no point, exponent or thousands comma, and a
    // value past the 32-bit range gives 0: 2147483648 is 0 as an integer yet fine as a float.
    // Floats take "1,000" as 1000 but refuse ",5" and "1e", and 1e999 gives 0 instead of infinity.
    // Only the word true, in any of the tested cases, is a true Boolean; "1" is not.
    const Case cases[] = {
        {" 42 ", 42, 42.0f, false},
        {"+7", 7, 7.0f, false},
        {"-2147483648", INT32_MIN, -2147483648.0f, false},
        {"2147483648", 0, 2147483648.0f, false},
        {"1,000", 0, 1000.0f, false},
        {"1e3", 0, 1000.0f, false},
        {".5", 0, 0.5f, false},
        {"TRUE", 0, 0.0f, true},
        {" false ", 0, 0.0f, false},
        {"1", 1, 1.0f, false},
        {"", 0, 0.0f, false},
        {"abc", 0, 0.0f, false},
        {"1e", 0, 0.0f, false},
        {",5", 0, 0.0f, false},
        {"1e999", 0, 0.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cell);
        // A semicolon table, because cells such as "1,000" and ",5" would be split by a comma
        // separator.
        auto csv = MakeCsv(std::string("id;v\nrow;") + c.cell + "\n", EDataSetSeparatorType::Semicolon, {"v"});
        const DataCSV& data = Build(csv);
        EXPECT_EQ(data.GetInt("row", "v"), c.integer);
        EXPECT_FLOAT_EQ(data.GetFloat("row", "v"), c.number);
        EXPECT_EQ(data.GetBool("row", "v"), c.boolean);
        // The text form keeps the cell exactly as written, outer spaces included.
        EXPECT_EQ(data.GetString("row", "v"), c.cell);
    }
}

TEST(CsvDataSet, MissingItemsAndPropertiesReadAsNothing) {
    Engine::LogCapture log;
    // The key "absent" is expected but missing from the header, which is a different case from
    // "nothing", a property that was never declared.
    auto csv = MakeCsv("id,value\ncoins,5\n", EDataSetSeparatorType::Csv, {"value", "absent"});
    const DataCSV& data = Build(csv);
    EXPECT_EQ(data.GetInt("gems", "value"), 0);
    // Text reads tell a missing cell from an empty one by returning no value, while the number and
    // Boolean reads give 0 and false.
    EXPECT_EQ(data.GetString("gems", "value"), std::nullopt);
    EXPECT_EQ(data.GetString("coins", "nothing"), std::nullopt);
    EXPECT_FALSE(data.GetBool("coins", "nothing"));
    // A key absent from the header holds defaults and says so for each row.
    EXPECT_EQ(data.GetString("coins", "absent"), std::nullopt);
    // The table has a single row, hence a single line.
    EXPECT_EQ(log.Count("Expected serialized key (absent) not present"), 1);
}

TEST(CsvDataSet, FieldOverridesConvertPerTypeAndOnlyTouchKnownCells) {
    ConfigTests::FakeRemoteConfig remote;
    // Override names join the table, the item and the property with underscores. The 9 stays
    // within ten times the shipped 5, so it is accepted. There is no gems row to change, so the
    // third entry has no effect.
    remote.values = {{"Shop_coins_value", "9"}, {"Shop_coins_flag", "maybe"}, {"Shop_gems_value", "3"}};
    remote.BecomeReady();
    auto csv = MakeCsv("id,value,flag\ncoins,5,true\n", EDataSetSeparatorType::Csv, {"value", "flag"});
    const DataCSV& data = Build(csv, &remote);
    EXPECT_EQ(data.GetInt("coins", "value"), 9);
    EXPECT_TRUE(data.GetBool("coins", "flag")); // "maybe" is no Boolean: the old value stays
    // The text is replaced even where the Boolean conversion fails, so one cell can hold the new
    // text beside its old Boolean.
    EXPECT_EQ(data.GetString("coins", "flag"), "maybe");
    EXPECT_EQ(data.GetInt("gems", "value"), 0);
}

// Remote numbers are held to the shipped data: within ten times a cell's shipped value (and down
// to a tenth of it), or of its column's largest for a new row; one line for each refusal.
TEST(CsvDataSet, RemoteValuesBeyondTheShippedBoundsAreRefusedWithOneLine) {
    // The expected answers below, such as 5, 600 and 1.5, are cells of this shipped file, so
    // changing those cells means changing the cases too.
    std::ifstream in(std::filesystem::path(BRINDLE_TEST_CONTENT_DIR) / "data" / "Economy.csv", std::ios::binary);
    const std::string shipped{std::istreambuf_iterator<char>(in), {}};
    // A file that could not be opened reads as empty text and stops the test here.
    ASSERT_FALSE(shipped.empty());
    struct Case {
        const char* item;
        const char* remote;
        const char* read; // what the data set answers
    };
    // With 5 shipped, tickets_max may range from 0.5 to 50: 20 is taken, 1000000 and -3 are not.
    // With 600 shipped, the refill time may range from 60 to 6000, so 300 passes and 1 does not.
    // With 1.5 shipped, the multiplier's limit is 15, so 3 passes.
    const std::vector<Case> cases = {
        {"tickets_max", "1000000", "5"},
        {"tickets_max", "20", "20"},
        {"tickets_max", "-3", "5"},
        {"tickets_refill_seconds", "1", "600"},
        {"tickets_refill_seconds", "300", "300"},
        {"tickets_enabled", "0", "0"},
        {"chestMultiplier", "1e9", "1.5"},
        {"chestMultiplier", "3", "3"},
        {"rv_limit_refill_amount", "nan", "nan"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.item) + " = " + c.remote);
        // Reset before each case, since tickets_max is refused twice and each refusal must log its
        // own line.
        Engine::Log::ResetOnce();
        Engine::LogCapture log;
        ConfigTests::FakeRemoteConfig remote;
        remote.values = {{std::string("Economy_") + c.item + "_value", c.remote}};
        remote.BecomeReady();
        DataSetConfigCSV csv("Economy", "Economy", "economy", shipped, EDataSetSeparatorType::Csv, {"value"});
        csv.InitData(&remote);
        EXPECT_EQ(csv.GetCsvData()->GetString(c.item, "value"), c.read);
        // A case counts as refused when the expected answer differs from the remote text, so an
        // accepted value has to be written identically in both columns.
        const bool refused = std::string(c.read) != c.remote;
        EXPECT_EQ(log.Count("beyond sense"), refused ? 1 : 0);
        if (refused) {
            EXPECT_TRUE(log.Contains(c.item));
        }
    }
}

class CsvRemoteFile : public ::testing::Test {
protected:
    TestSupport::TempDir dir;
    Engine::LogCapture log;

    // Binary mode keeps the line ends exactly as given. The stream is a temporary that closes at
    // the end of its statement, so the file is complete before its path is returned. A second call
    // overwrites the first file.
    std::string Write(const std::string& text) {
        const auto path = dir.Path() / "remote.csv";
        std::ofstream(path, std::ios::binary) << text;
        return path.string();
    }
};

TEST_F(CsvRemoteFile, ReplacesTheShippedTextForOneBuild) {
    auto csv = MakeCsv("id,value\ncoins,5\n", EDataSetSeparatorType::Csv, {"value"});
    // The text starts with a UTF-8 byte order mark, ends its lines with a bare carriage return and
    // has no final line break. The id column is still recognised and both rows are read.
    csv.OverrideFromRemoteFile(Write("\xEF\xBB\xBFid,value\rcoins,7\rgems,2"));
    EXPECT_EQ(Build(csv).GetInt("coins", "value"), 7);
    // The second build goes back to the shipped 5, because the first one used up the override.
    EXPECT_EQ(Build(csv).GetInt("coins", "value"), 5);
}

TEST_F(CsvRemoteFile, BrokenRemoteTextsKeepTheShippedOne) {
    // The remote texts carry 7 or 8 and the shipped one 5, so reading 5 shows that the whole
    // remote text was dropped, not just its faulty row. The 0 in the last case shows the opposite:
    // that text was accepted and simply has no such column.
    const struct {
        const char* text;
        const char* logged;
        int value;
    } cases[] = {
        {"id,price\ncoins,7\n", "lacks expected keys (value)", 5},
        {"id,value\ncoins,7\ncoins,8\n", "appears twice", 5},
        {"id,other,value\ncoins,7\n", "has no cell for 'value'", 5},
        {"id,value,value\ncoins,7,8\n", "appears twice in the header", 5},
        // Naming the key only in the id column passes the header check, but it is no column.
        {"value,other\ncoins,7\n", "Expected serialized key (value)", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Cleared for each case, so the expected message can only come from the text under test.
        log.Clear();
        auto csv = MakeCsv("id,value\ncoins,5\n", EDataSetSeparatorType::Csv, {"value"});
        csv.OverrideFromRemoteFile(Write(c.text));
        EXPECT_EQ(Build(csv).GetInt("coins", "value"), c.value);
        EXPECT_TRUE(log.Contains(c.logged));
    }
}

TEST(CsvDataSet, BrokenShippedTextGivesAnEmptyTable) {
    Engine::LogCapture log;
    // The repeated id spoils the whole table: not even the first coins row survives. Build still
    // returns a table to read from, only one without keys.
    auto csv = MakeCsv("id,value\ncoins,1\ncoins,2\n", EDataSetSeparatorType::Csv, {"value"});
    const DataCSV& data = Build(csv);
    EXPECT_TRUE(data.GetAllKeys().empty());
    EXPECT_TRUE(log.Contains("Bundled data of 'Shop' is not a valid table"));
}
