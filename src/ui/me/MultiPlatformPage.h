#pragma once

#include "ui/me/MeScrollPage.h"

namespace tarnwick {

// "跨平台": where the application is offered on other platforms; the desktop rows open the
// download site.
class MultiPlatformPage : public MeScrollPage
{
    Q_OBJECT
public:
    explicit MultiPlatformPage(QWidget *parent = nullptr);
};

} // namespace tarnwick
