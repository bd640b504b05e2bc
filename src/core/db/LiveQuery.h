#pragma once

#include "core/db/LiveQueryBase.h"

#include <QPointer>

#include <exception>
#include <functional>
#include <optional>

namespace tarnwick {

// A live query yielding values of T. `runner` starts one run of the query; it is called anew
// for every run. Nothing runs until listen().
//
//     auto live = CoreDataDao::instance().watchTodoWithCategoryList(query);
//     live->listen(this, [this](const QList<TodoWithCategory> &rows) { show(rows); },
//                  [](const QString &error) { LogUtil::e(error); });
template <typename T> class LiveQuery : public LiveQueryBase
{
public:
    using Runner = std::function<QCoro::Task<T>()>;

    LiveQuery(QList<ChangeHub::Table> tables, Runner runner)
        : LiveQueryBase(std::move(tables))
        , m_runner(std::move(runner))
    {
    }

    // Delivers every result to `onValue` and every failure to `onError` while `context` lives,
    // and starts listening.
    void listen(QObject *context, std::function<void(const T &)> onValue,
        std::function<void(const QString &)> onError = {})
    {
        QObject::connect(this, &LiveQueryBase::updated, context,
            [this, onValue = std::move(onValue)] { onValue(*m_value); });
        if (onError) {
            QObject::connect(this, &LiveQueryBase::errorOccurred, context, std::move(onError));
        }
        startListening();
    }
    // As listen(), but hands each result over to `onValue` instead of keeping it: for a listener
    // that keeps what it makes of the rows, not the rows (a long list is then never copied).
    // value() stays empty.
    void listenTaking(QObject *context, std::function<void(T &&)> onValue,
        std::function<void(const QString &)> onError = {})
    {
        QObject::connect(this, &LiveQueryBase::updated, context, [this, onValue = std::move(onValue)] {
            T taken = std::move(*m_value);
            m_value.reset();
            onValue(std::move(taken));
        });
        if (onError) {
            QObject::connect(this, &LiveQueryBase::errorOccurred, context, std::move(onError));
        }
        startListening();
    }
    // Starts listening without callbacks; read value() after updated().
    void listen() { startListening(); }

    // The latest result; none before the first successful run.
    const std::optional<T> &value() const { return m_value; }

protected:
    QCoro::Task<void> runOnce() override
    {
        QPointer<LiveQueryBase> guard(this);
        std::optional<T> result;
        QString error;
        try {
            result.emplace(co_await m_runner());
        } catch (const std::exception &e) {
            error = QString::fromUtf8(e.what());
        } catch (...) {
            error = QStringLiteral("unknown error");
        }
        if (!guard) {
            co_return;
        }
        if (result) {
            m_value = std::move(result);
            Q_EMIT updated();
        } else {
            Q_EMIT errorOccurred(error);
        }
    }

private:
    Runner m_runner;
    std::optional<T> m_value;
};

} // namespace tarnwick
