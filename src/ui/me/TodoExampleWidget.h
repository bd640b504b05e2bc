#pragma once

#include "core/me/TodoSelect.h"

#include "ui/toolkit/TapRow.h"

#include <functional>

namespace tarnwick {

// The card of one offered task: its title at the left and its rhythm and time at the right,
// filled with the primary colour while marked. A tap reports the card.
class TodoExampleWidget : public TapRow
{
    Q_OBJECT
public:
    TodoExampleWidget(const TodoSelect &entry, std::function<void()> onTap, QWidget *parent = nullptr);
    void setEntry(const TodoSelect &entry);
    const TodoSelect &entry() const { return m_entry; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    TodoSelect m_entry;
};

} // namespace tarnwick
