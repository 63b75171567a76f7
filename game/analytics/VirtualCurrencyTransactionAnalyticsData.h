#pragma once
// One "virtualCurrencyTransaction" in the making: parallel lists with one entry per transaction,
// except that pickups of coins and gems merge into one entry per reason with a count and a sum
// ("3_12": three pickups, twelve coins). The lists come from a shared pool and go back to it on
// Dispose, so a steady stream of transactions allocates no new lists.
#include "game/analytics/IAnalyticsProgressionProvider.h"
#include "game/analytics/NeighbourTypes.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Frostmere::Analytics {

class VirtualCurrencyTransactionAnalyticsData {
public:
    VirtualCurrencyTransactionAnalyticsData(std::string buttonID, std::string buttonName, std::string location);
    ~VirtualCurrencyTransactionAnalyticsData();
    VirtualCurrencyTransactionAnalyticsData(VirtualCurrencyTransactionAnalyticsData&& other) noexcept;
    VirtualCurrencyTransactionAnalyticsData& operator=(VirtualCurrencyTransactionAnalyticsData&&) = delete;
    VirtualCurrencyTransactionAnalyticsData(const VirtualCurrencyTransactionAnalyticsData&) = delete;
    VirtualCurrencyTransactionAnalyticsData& operator=(const VirtualCurrencyTransactionAnalyticsData&) = delete;

    const std::string ButtonID;
    const std::string ButtonName;
    const std::string Location;

    // Without a currency nothing is added.
    void AddTransaction(TransactionType type, std::int32_t amount, Currency* currency, std::string_view reason);
    // Gives the lists back; the record must not be used afterwards.
    void Dispose();

    const std::vector<std::string>& CurrencyNames() const { return *_currencyNames; }
    const std::vector<TransactionType>& TransactionTypes() const { return *_transactionTypes; }
    const std::vector<std::string>& TransactionAmounts() const { return *_transactionAmounts; }
    const std::vector<std::int32_t>& CurrencyBalances() const { return *_currencyBalances; }
    const std::vector<std::string>& TransactionReasons() const { return *_transactionReasons; }

    // The reason table: "coins_pickup" is sent as "coinp", and so on; others as they are.
    static std::string_view CompressReason(std::string_view reason);

    // The stored form of a pending batch, and reading it back (none when it does not read).
    std::string ToJson() const;
    static std::optional<VirtualCurrencyTransactionAnalyticsData> FromJson(std::string_view text, std::string* error = nullptr);

    // Appends one entry as it stands (reading a stored batch back).
    void AppendEntry(std::string name, TransactionType type, std::string amount, std::int32_t balance, std::string reason);

private:
    std::vector<std::string>* _currencyNames = nullptr;
    std::vector<TransactionType>* _transactionTypes = nullptr;
    std::vector<std::string>* _transactionAmounts = nullptr;
    std::vector<std::int32_t>* _currencyBalances = nullptr;
    std::vector<std::string>* _transactionReasons = nullptr;
};

class VirtualCurrencyTransactionAnalyticsDataMapping {
public:
    // "buttonID", "buttonName", "location", then the five lists as indexed JSON.
    static AnalyticsParams ToCompleteAnalyticsParams(const VirtualCurrencyTransactionAnalyticsData& data);
    // {"1":..,"2":..} in list order; "{}" for an empty list.
    static std::string ToIndexedJson(const std::vector<std::string>& list);
    static std::string ToIndexedJson(const std::vector<std::int32_t>& list);
    static std::string ToIndexedJson(const std::vector<TransactionType>& list);
    static std::string QuoteJson(std::string_view text);
};

} // namespace Frostmere::Analytics
