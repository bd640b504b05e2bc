/*
 * Builds the whole placeholder in its constructor: PlaceholderColumn::begin gives the layout, the
 * picture and texts are added from top to bottom, and PlaceholderColumn::end closes the column
 * after the last of them.
 */
#include "ui/toolkit/EmptyWidget.h"

#include "ui/toolkit/PlaceholderColumn.h"
#include "ui/toolkit/SvgPicture.h"
#include "ui/toolkit/ToolkitTheme.h"

namespace tarnwick {

namespace {
using TT = ToolkitTheme;
}

EmptyWidget::EmptyWidget(
    const QString &title, const QString &subtitle, int height, int pictureSize, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("emptyWidget"));
    QVBoxLayout *c = PlaceholderColumn::begin(this, height);
    c->addWidget(new SvgPicture(QStringLiteral(":/images/img_empty2.svg"), pictureSize,
                     [] { return TT::color(TT::scheme().onSurface, 0.6); }),
        0, Qt::AlignHCenter);
    c->addSpacing(16);
    c->addWidget(PlaceholderColumn::centred(
        TT::label(title, &ThemeData::bodyMedium, [] { return TT::color(TT::data().paint.hint); })));
    // This gap is added before the subtitle is tested, so a title standing alone still has 8
    // pixels below it in the column.
    c->addSpacing(8);
    if (!subtitle.isEmpty()) {
        // The second line in the variant text colour, which keeps it readable in light and dark.
        c->addWidget(PlaceholderColumn::centred(TT::label(
            subtitle, &ThemeData::labelMedium, [] { return TT::color(TT::scheme().onSurfaceVariant); })));
    }
    PlaceholderColumn::end(c);
}

} // namespace tarnwick
