#pragma once

#include "core/me/TodoSelect.h"
#include "ui/me/WelcomeChoicePage.h"

namespace tarnwick {

// Welcome page 8: eight ready-made repeating tasks to mark; "确认添加" creates the marked ones, each
// dated on its next occurrence.
class WelcomePage8 : public WelcomeChoicePage
{
    Q_OBJECT
public:
    explicit WelcomePage8(QWidget *parent = nullptr);

    const QList<TodoSelect> &entries() const { return m_entries; }
    // Flips the mark of the card at `index`.
    void toggle(int index);

protected:
    void onSkip() override;
    void onConfirm() override;

private:
    QList<TodoSelect> m_entries;
};

} // namespace tarnwick
