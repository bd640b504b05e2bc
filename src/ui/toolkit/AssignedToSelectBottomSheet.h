#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class QVBoxLayout;
class QLabel;

namespace tarnwick {

class ModalLayer;
class TextButton;

// The assignee picker of a shared category: "指派给", then "不指派" and the members of the root
// category from the members cache (never the signed-in user), the current assignee checked. It
// refreshes the cache when shown; while it loads with no member known it shows a spinner, and
// when loading failed with no member known it shows "加载失败，请重试" with "重试", which fetches
// again even when the last fetch is recent. A tap hands on the user id (0 for "不指派") and
// closes the sheet.
class AssignedToSelectBottomSheet : public QWidget
{
    Q_OBJECT
public:
    AssignedToSelectBottomSheet(QString rootCategoryId, qint64 assignedToUserId,
        std::function<void(qint64 userId)> onSelected, QWidget *parent = nullptr);

    void setRootCategoryId(const QString &rootCategoryId);
    QString rootCategoryId() const { return m_rootId; }
    bool isLoading() const { return m_loading; }
    QString errorText() const { return m_error; }
    // The user ids of the member rows, in order.
    QList<qint64> listedUserIds() const;
    // Runs the refresh of a first showing or of "重试" (forced).
    void load(bool force);

private:
    void rebuild();
    void choose(qint64 userId);

    QString m_rootId;
    qint64 m_assignedTo;
    std::function<void(qint64)> m_onSelected;
    bool m_loading = false;
    QString m_error;
    quint64 m_generation = 0;
    QVBoxLayout *m_body;
    QList<qint64> m_listed;
};

// Opens the picker as a sheet without header; with an empty root id it only warns
// "共享清单信息异常，无法指派".
ModalLayer *showAssignedToSelectBottomSheet(QWidget *context, qint64 assignedToUserId,
    std::function<void(qint64 userId)> onSelected, const QString &rootCategoryId);

} // namespace tarnwick
