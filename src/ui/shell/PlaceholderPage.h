#pragma once

#include <QWidget>

#include <functional>

namespace tarnwick {

// Stands in for a page whose area is not built yet: its class name, what it was opened with,
// and (for the welcome pages) the button that moves on.
class PlaceholderPage : public QWidget
{
    Q_OBJECT
public:
    PlaceholderPage(const QString &className, const QString &title, const QString &details = {},
                    QWidget *parent = nullptr);
    // Adds a button below the text.
    void addAction(const QString &label, std::function<void()> action);

    const QString &className() const { return m_className; }

private:
    QString m_className;
};

} // namespace tarnwick
