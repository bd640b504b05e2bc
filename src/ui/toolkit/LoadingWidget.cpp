/*
 * Stacks a wave spinner over a short caption in a placeholder column, built once in the
 * constructor.
 */
#include "ui/toolkit/LoadingWidget.h"

#include "ui/toolkit/PlaceholderColumn.h"
#include "ui/toolkit/Spinner.h"
#include "ui/toolkit/ToolkitTheme.h"

namespace tarnwick {

namespace {
using TT = ToolkitTheme;
}

LoadingWidget::LoadingWidget(int height, int spinnerSize, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("loadingWidget"));
    QVBoxLayout *c = PlaceholderColumn::begin(this, height);
    // Colours go in as functions, not values, so they can be read from the theme whenever they are
    // needed.
    c->addWidget(
        new Spinner(Spinner::Kind::wave, spinnerSize, [] { return TT::color(TT::data().paint.accentIcon); }),
        0, Qt::AlignHCenter);
    c->addSpacing(16);
    c->addWidget(PlaceholderColumn::centred(TT::label(
        QStringLiteral("加载中"), &ThemeData::bodyMedium, [] { return TT::color(TT::scheme().onSurface); })));
    PlaceholderColumn::end(c);
}

} // namespace tarnwick
