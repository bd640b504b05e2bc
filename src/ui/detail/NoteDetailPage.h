#pragma once

#include "ui/detail/RichDetailPage.h"

namespace tarnwick {

// The detail page of a note.
class NoteDetailPage : public RichDetailPage
{
    Q_OBJECT
public:
    explicit NoteDetailPage(QWidget *parent = nullptr)
        : RichDetailPage(false, parent)
    {
    }
};

} // namespace tarnwick
