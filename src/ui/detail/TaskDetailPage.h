#pragma once

#include "ui/detail/RichDetailPage.h"

namespace tarnwick {

// The detail page of a task.
class TaskDetailPage : public RichDetailPage
{
    Q_OBJECT
public:
    explicit TaskDetailPage(QWidget *parent = nullptr)
        : RichDetailPage(true, parent)
    {
    }
};

} // namespace tarnwick
