#pragma once

#include "core/me/CategorySelect.h"

#include "ui/toolkit/TapRow.h"

#include <functional>

namespace tarnwick {

// The card of one offered category: its icon and title, filled with the primary colour while
// marked. A tap reports the card.
class CategoryExampleWidget : public TapRow
{
    Q_OBJECT
public:
    CategoryExampleWidget(
        const CategorySelect &entry, std::function<void()> onTap, QWidget *parent = nullptr);
    void setEntry(const CategorySelect &entry);
    const CategorySelect &entry() const { return m_entry; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    CategorySelect m_entry;
};

} // namespace tarnwick
