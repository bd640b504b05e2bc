#pragma once

#include "core/base/ProviderContainer.h"
#include "core/focus/FocusHistoryResponse.h"

#include <QCoro/QCoroTask>
#include <QDate>

#include <memory>
#include <optional>

namespace tarnwick {

// What one call of the focus history endpoints ended in: success, or the text of its failure
// ("Exception: " and the server's or the client's message).
struct FocusHistoryCallResult
{
    bool ok = false;
    QString errorText;
};

struct FocusHistoryFetchResult
{
    std::optional<FocusHistoryResponse> data;
    QString errorText;
};

// The client of the server's focus history: one day's records, a record added by hand, a record
// deleted. Everything goes through the one API client.
class FocusHistoryRemoteService
{
public:
    virtual ~FocusHistoryRemoteService() = default;

    virtual QCoro::Task<FocusHistoryFetchResult> fetchFocusHistory(QDate date);
    // `tomatoType` is the stored number: 1 count-down, 2 count-up.
    virtual QCoro::Task<FocusHistoryCallResult> createFocusRecord(
        qint64 startMs, qint64 endMs, QString todoIndexId, qint64 tomatoType);
    virtual QCoro::Task<FocusHistoryCallResult> deleteFocusRecord(QString tomatoIndexId);

    // "yyyy-MM-dd", the year padded to four digits.
    static QString formatDate(QDate date);
};

using FocusHistoryRemoteDataSource = FocusHistoryRemoteService;

inline const Provider<FocusHistoryRemoteDataSource> focusHistoryRemoteDataSourceProvider {
    [](ProviderContainer &) { return std::make_unique<FocusHistoryRemoteService>(); }
};

} // namespace tarnwick
