#pragma once
// A data set shipped as a CSV table (header row, item id in column 0), replaceable by a remote
// file and overridable cell by cell by remote values named data set id + "_" + item + "_" + key.
#include "game/config/DataCSV.h"
#include "game/config/DataSetConfig.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Frostmere::Runtime::Database {

enum class EDataSetSeparatorType : std::int32_t { Csv = 0, Tsv = 1, Semicolon = 2 };

class DataSetConfigCSV final : public DataSetConfig {
public:
    static constexpr double RemoteBoundFactor = 10;
    DataSetConfigCSV(std::string id, std::string remoteFileName, std::string remoteFeatureName, std::string dataAsset,
                     EDataSetSeparatorType separatorType, std::vector<std::string> serializedKeys);

    void InitData(const Engine::IRemoteConfig* remoteConfig) override;
    const Data* GetData() const override { return _data.get(); }
    const DataCSV* GetCsvData() const { return _data.get(); }
    void OverrideFromRemoteFile(const std::string& path) override;
    // Gives the data set another shipped text (the A/B tools use it on a copy).
    void SetDataAsset(std::string asset) { _dataAsset = std::move(asset); }

    const std::vector<std::string>& Keys() const { return _serializedKeys; }
    char GetCurrentSplitSymbol() const { return SeparatorChar(_separatorType); }

    static char SeparatorChar(EDataSetSeparatorType type);
    // Picks the separator a header line uses: tab, then semicolon, else comma.
    static EDataSetSeparatorType DetectSeparator(std::string_view headerLine);
    // Splits at every separator; empty cells are kept and quotes are ordinary text.
    static std::vector<std::string> Split(std::string_view line, char separator);

private:
    void DiscardRemoteIfKeysMissing();
    std::vector<std::string> GetAllDataLines() const;
    std::vector<std::string> BundledLines() const;
    // Remote numbers beyond sense are refused, one line each: a cell the remote data changed must
    // lie within a factor of RemoteBoundFactor of the shipped cell (or of its column's largest).
    void RefuseOutOfBounds();
    // Nullopt (with the reason) when the text breaks the table's rules (repeated id or key,
    // a short row); the caller then falls back.
    std::optional<std::unique_ptr<DataCSV>> CreateData(const std::vector<std::string>& lines, std::string& error) const;
    void ApplyRemoteFieldOverrides(const Engine::IRemoteConfig& remoteConfig);

    std::string _dataAsset;
    EDataSetSeparatorType _separatorType;
    std::vector<std::string> _serializedKeys;
    std::optional<std::vector<std::string>> _remoteLines;
    std::unique_ptr<DataCSV> _data;
};

} // namespace Frostmere::Runtime::Database
