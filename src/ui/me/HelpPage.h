#pragma once

#include "ui/me/MeScrollPage.h"

namespace tarnwick {

// "帮助与反馈": the feedback mail card and the link to the common questions.
class HelpPage : public MeScrollPage
{
    Q_OBJECT
public:
    explicit HelpPage(QWidget *parent = nullptr);
};

} // namespace tarnwick
