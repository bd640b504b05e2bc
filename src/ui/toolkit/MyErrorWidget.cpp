/*
 * Builds its whole content in the constructor: a picture, a gap and a text stacked in a column
 * that has to be opened with PlaceholderColumn::begin and closed with PlaceholderColumn::end.
 */
#include "ui/toolkit/MyErrorWidget.h"

#include "ui/toolkit/PlaceholderColumn.h"
#include "ui/toolkit/SvgPicture.h"
#include "ui/toolkit/ToolkitTheme.h"

namespace tarnwick {

namespace {
using TT = ToolkitTheme;
}

MyErrorWidget::MyErrorWidget(const QString &text, int height, int pictureSize, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("errorWidget"));
    QVBoxLayout *c = PlaceholderColumn::begin(this, height);
    // The picture and text colours are handed over as functions that read the scheme when called,
    // not as fixed colours.
    c->addWidget(new SvgPicture(
                     QStringLiteral(":/images/img_error.svg"), pictureSize,
                     [] { return TT::color(TT::scheme().onSurface, 0.6); }, SvgPicture::Mode::multiply),
        0, Qt::AlignHCenter);
    c->addSpacing(32);
    c->addWidget(PlaceholderColumn::centred(
        TT::label(text, &ThemeData::bodyMedium, [] { return TT::color(TT::scheme().onSurface); })));
    PlaceholderColumn::end(c);
}

} // namespace tarnwick
