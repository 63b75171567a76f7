/*
 * Builds a table from delimited text, preferring a remote file to the shipped text and falling
 * back when that file breaks the table's rules. OverrideFromRemoteFile only stores lines; InitData
 * consumes them, so the override has to come first and serves one build. InitData checks the
 * remote header, builds the table, lays remote cell values over it and last compares changed
 * numbers with the shipped ones. That order lets the bounds check cover both the remote file and
 * the single cells. The list of expected keys decides which columns are read, overridden and
 * checked.
 */
#include "game/config/DataSetConfigCSV.h"

#include "engine/core/Log.h"
#include "engine/remoteconfig/IRemoteConfig.h"
#include "game/config/TextFile.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <unordered_set>

namespace Frostmere::Runtime::Database {

DataSetConfigCSV::DataSetConfigCSV(std::string id, std::string remoteFileName, std::string remoteFeatureName,
                                   std::string dataAsset, EDataSetSeparatorType separatorType,
                                   std::vector<std::string> serializedKeys)
    : DataSetConfig(std::move(id), std::move(remoteFileName), std::move(remoteFeatureName)), _dataAsset(std::move(dataAsset)),
      _separatorType(separatorType), _serializedKeys(std::move(serializedKeys)) {}

char DataSetConfigCSV::SeparatorChar(EDataSetSeparatorType type) {
    switch (type) {
    case EDataSetSeparatorType::Tsv: return '\t';
    case EDataSetSeparatorType::Semicolon: return ';';
    default: return ',';
    }
}

EDataSetSeparatorType DataSetConfigCSV::DetectSeparator(std::string_view headerLine) {
    // A header names properties; tabs and semicolons never appear in a name, commas might in a
    // title cell, so they are tried first.
    if (headerLine.find('\t') != std::string_view::npos) return EDataSetSeparatorType::Tsv;
    // For example "id;price,gold" contains both marks and is taken as Semicolon, with "price,gold"
    // as one title.
    if (headerLine.find(';') != std::string_view::npos) return EDataSetSeparatorType::Semicolon;
    return EDataSetSeparatorType::Csv;
}

// The result holds one cell more than there are separators: "a,,b" gives "a", "" and "b", "a,"
// gives "a" and "", and an empty line gives one empty cell. CreateData relies on this when it
// takes front() without a check.
std::vector<std::string> DataSetConfigCSV::Split(std::string_view line, char separator) {
    std::vector<std::string> cells;
    size_t start = 0;
    while (true) {
        const size_t at = line.find(separator, start);
        if (at == std::string_view::npos) {
            cells.emplace_back(line.substr(start));
            return cells;
        }
        cells.emplace_back(line.substr(start, at - start));
        start = at + 1;
    }
}

void DataSetConfigCSV::OverrideFromRemoteFile(const std::string& path) {
    std::string error;
    const auto text = TextFile::Read(path, error);
    if (!text) {
        Engine::Log::Error("[DatabaseController] Cannot read the remote file of '{}': {}. Using the bundled data.", ID(), error);
        // An earlier override is dropped too, so a failed read does not leave the build on older
        // remote lines.
        _remoteLines.reset();
        return;
    }
    _remoteLines = TextFile::SplitLines(*text);
}

void DataSetConfigCSV::InitData(const Engine::IRemoteConfig* remoteConfig) {
    DiscardRemoteIfKeysMissing();
    const bool usedRemote = _remoteLines && !_remoteLines->empty();
    std::string error;
    auto built = CreateData(GetAllDataLines(), error);
    if (!built && usedRemote) {
        Engine::Log::Error("Database Error: Remote file of '{}' is not a valid table ({}). Falling back to the "
                           "bundled data.",
                           ID(), error);
        _remoteLines.reset();
        built = CreateData(GetAllDataLines(), error);
    }
    if (!built) {
        Engine::Log::Error("Database Error: Bundled data of '{}' is not a valid table ({}). The data set is empty.", ID(), error);
        // An empty table keeps _data non-null, which the override and bounds steps below need
        // because they dereference it without a check.
        built = std::make_unique<DataCSV>(std::vector<std::string>{}, _serializedKeys, RawCells{});
    }
    _data = std::move(*built);
    _remoteLines.reset();
    if (remoteConfig) ApplyRemoteFieldOverrides(*remoteConfig);
    if (usedRemote || remoteConfig) RefuseOutOfBounds();
}

namespace {

// Gives a number only if the whole text is one, apart from outer spaces and trailing carriage
// returns: " 12 " gives 12, while "12abc", "inf" and blank text give none. from_chars ignores the
// locale, so the decimal mark is a point everywhere.
std::optional<double> Number(const std::optional<std::string>& text) {
    if (!text || text->empty()) return std::nullopt;
    std::string_view view = *text;
    while (!view.empty() && (view.back() == ' ' || view.back() == '\r')) view.remove_suffix(1);
    while (!view.empty() && view.front() == ' ') view.remove_prefix(1);
    double value = 0;
    const auto [end, ec] = std::from_chars(view.data(), view.data() + view.size(), value);
    if (ec != std::errc() || end != view.data() + view.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

} // namespace

void DataSetConfigCSV::RefuseOutOfBounds() {
    std::string error;
    auto shipped = CreateData(BundledLines(), error);
    if (!shipped || !*shipped) return;
    const DataCSV& bundled = **shipped;
    for (const auto& key : _serializedKeys) {
        // The column's shipped reach: its largest magnitude, whether it holds zeros or negatives.
        double largest = 0;
        bool zeros = false, negatives = false, numeric = false;
        for (const auto& item : bundled.GetAllKeys())
            if (const auto s = Number(bundled.GetString(item, key))) {
                numeric = true;
                largest = std::max(largest, std::abs(*s));
                zeros |= *s == 0;
                negatives |= *s < 0;
            }
        if (!numeric) continue;
        for (const auto& item : _data->GetAllKeys()) {
            const auto text = _data->GetString(item, key);
            const auto shippedText = bundled.GetString(item, key);
            if (text == shippedText) continue;
            const auto v = Number(text);
            if (!v) continue;
            const auto s = Number(shippedText);
            // The floor of 1.0 keeps small values adjustable: a shipped 0.2 gives a reach of 10,
            // not 2. A shipped 50 in an all-positive column allows 5 to 500, so 3 and 600 are
            // refused but 0 passes. If the column also holds a zero, the range is 0 to 500, and
            // with a negative it is -500 to 500.
            const double reach = RemoteBoundFactor * std::max(s ? std::abs(*s) : largest, 1.0);
            double low = negatives ? -reach : 0, high = reach;
            // A positive shipped value (a price, a duration) may shrink by the same factor, not to nothing.
            if (s && *s > 0 && !zeros && !negatives) low = *s / RemoteBoundFactor;
            // Zero stays open to every column without negatives: it switches a value off.
            if ((*v == 0 && !negatives) || (*v >= low && *v <= high)) continue;
            Engine::Log::WarningOnce(fmt::format("DatabaseController.bounds:{}:{}:{}", ID(), item, key),
                                     "[DatabaseController] The remote value {} of '{}' {}.{} is beyond sense (the shipped "
                                     "data allows {} to {}); it is refused",
                                     *text, ID(), item, key, low, high);
            // The shipped text goes back in; a cell the shipped table lacks becomes empty instead.
            _data->OverrideField(item, key, shippedText.value_or(""));
        }
    }
}

// A remote file that lacks a key is dropped whole, because CreateData would only log the gap and
// build rows without that cell. Extra columns do not matter.
void DataSetConfigCSV::DiscardRemoteIfKeysMissing() {
    if (!_remoteLines || _remoteLines->empty()) return;
    // A trailing carriage return would stick to the last title and make that key look missing.
    std::string header = _remoteLines->front();
    while (!header.empty() && header.back() == '\r') header.pop_back();
    const auto cells = Split(header, GetCurrentSplitSymbol());
    std::vector<std::string> missing;
    for (const auto& key : _serializedKeys)
        if (std::find(cells.begin(), cells.end(), key) == cells.end()) missing.push_back(key);
    if (missing.empty()) return;
    Engine::Log::Error("Database Error: Remote file of '{}' lacks expected keys ({}). Falling back to the bundled data.", ID(),
                       fmt::join(missing, ", "));
    _remoteLines.reset();
}

std::vector<std::string> DataSetConfigCSV::GetAllDataLines() const {
    if (_remoteLines && !_remoteLines->empty()) return *_remoteLines;
    return BundledLines();
}

std::vector<std::string> DataSetConfigCSV::BundledLines() const {
    std::vector<std::string> lines = Split(_dataAsset, '\n');
    for (auto& line : lines)
        if (!line.empty() && line.back() == '\r') line.pop_back();
    return lines;
}

// Cells are matched to keys by header title, so column order is free apart from column 0, which
// holds the item id. Each nullopt comes with error filled in, which InitData logs.
std::optional<std::unique_ptr<DataCSV>> DataSetConfigCSV::CreateData(const std::vector<std::string>& lines,
                                                                     std::string& error) const {
    const char separator = GetCurrentSplitSymbol();
    {
        std::unordered_set<std::string_view> seen;
        for (const auto& key : _serializedKeys)
            if (!seen.insert(key).second) {
                error = fmt::format("expected key '{}' is listed twice", key);
                return std::nullopt;
            }
    }
    // Expected key -> column index, from the header's cells 1 and on.
    StringMap<size_t> columns;
    if (!lines.empty()) {
        const auto header = Split(lines.front(), separator);
        for (size_t i = 1; i < header.size(); ++i) {
            // Unexpected titles are skipped before the duplicate test, so repeating one of them is
            // no error.
            if (std::find(_serializedKeys.begin(), _serializedKeys.end(), header[i]) == _serializedKeys.end()) continue;
            if (!columns.emplace(header[i], i).second) {
                error = fmt::format("column '{}' appears twice in the header", header[i]);
                return std::nullopt;
            }
        }
    }

    std::vector<std::string> itemIds;
    RawCells raw;
    for (size_t lineIndex = 1; lineIndex < lines.size(); ++lineIndex) {
        auto cells = Split(lines[lineIndex], separator);
        // Blank lines and rows without an id are left out; the empty piece after a final line
        // break is one of these.
        if (cells.front().empty()) continue;
        const std::string& itemId = cells.front();
        auto [row, added] = raw.try_emplace(itemId);
        if (!added) {
            error = fmt::format("item id '{}' appears twice", itemId);
            return std::nullopt;
        }
        itemIds.push_back(itemId);
        for (const auto& key : _serializedKeys) {
            const auto column = columns.find(key);
            if (column == columns.end()) {
                Engine::Log::Error("Database Error: Expected serialized key ({}) not present in the Data Asset of "
                                   "'{}'. Please update the expected keys accordingly to your data.",
                                   key, ID());
                continue;
            }
            // The cell has to exist but may be empty: with "price" in column 2, the row "sword,5"
            // fails the whole table, while "sword,5," passes with an empty price.
            if (column->second >= cells.size()) {
                error = fmt::format("row '{}' has no cell for '{}'", itemId, key);
                return std::nullopt;
            }
            // The cell can be moved out because columns start at 1, so itemId, which refers to
            // cell 0, stays intact, and no two keys share a column.
            row->second.emplace(key, std::move(cells[column->second]));
        }
    }
    return std::make_unique<DataCSV>(std::move(itemIds), _serializedKeys, raw);
}

// For data set "shop", item "sword" and key "price" the remote value is named "shop_sword_price".
// Only rows already in the table are asked for, so this can change cells but not add items, and an
// empty answer leaves the cell as it was.
void DataSetConfigCSV::ApplyRemoteFieldOverrides(const Engine::IRemoteConfig& remoteConfig) {
    for (const auto& itemId : _data->GetAllKeys()) {
        for (const auto& key : _serializedKeys) {
            const std::string value = remoteConfig.GetValue(fmt::format("{}_{}_{}", ID(), itemId, key));
            if (!value.empty()) _data->OverrideField(itemId, key, value);
        }
    }
}

} // namespace Frostmere::Runtime::Database
