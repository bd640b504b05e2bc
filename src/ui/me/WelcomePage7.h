#pragma once

#include "core/me/CategorySelect.h"
#include "ui/me/WelcomeChoicePage.h"

namespace tarnwick {

// Welcome page 7: eleven ready-made root categories to mark; "确认添加" creates the marked ones.
class WelcomePage7 : public WelcomeChoicePage
{
    Q_OBJECT
public:
    explicit WelcomePage7(QWidget *parent = nullptr);

    const QList<CategorySelect> &entries() const { return m_entries; }
    // Flips the mark of the card at `index`.
    void toggle(int index);

protected:
    void onSkip() override;
    void onConfirm() override;

private:
    QList<CategorySelect> m_entries;
};

} // namespace tarnwick
