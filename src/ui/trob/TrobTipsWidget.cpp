/*
 * Builds the tips card and keeps it in step with the shared key-task settings. The arrows and the
 * check box write only to the settings notifier; its change signal then leads to one method that
 * refreshes the tip's text and the check mark. Closing the card is different: it hides the box and
 * stores nothing. Two animations act on that box, one for showing and hiding and one for the
 * change of height between tips, so the code takes care not to run them together.
 */
#include "ui/trob/TrobTipsWidget.h"

#include "core/trob/TrobSetting.h"
#include "ui/shell/IconUtil.h"
#include "ui/toolkit/HarmonyRectangleBorder.h"
#include "ui/toolkit/HeightTransition.h"
#include "ui/toolkit/MyAnimatedVisibility.h"
#include "ui/toolkit/SmallIconButton.h"
#include "ui/toolkit/SurfaceFrame.h"
#include "ui/toolkit/ToolkitTheme.h"

#include <QAbstractButton>
#include <QBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QTransform>

namespace tarnwick {

namespace {

TrobSettingNotifier &trobSettings()
{
    return globalProviderContainer().read(trobSettingProvider);
}

// A flat round button with one icon (mirrored for the left chevron), tinted by the theme.
SmallIconButton *tipIconButton(const QString &icon, bool mirrored, const QString &tip, QWidget *parent)
{
    // The tap handler is left empty because the card connects to the clicked signal itself.
    auto *button = new SmallIconButton(
        QIcon(), [] { return QColor(Qt::transparent); }, {}, 32, parent);
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    button->setIconSize(QSize(18, 18));
    ToolkitTheme::follow(button, [button, icon, mirrored] {
        QPixmap pixmap = IconUtil::pixmap(
            icon, ToolkitTheme::color(ToolkitTheme::data().paint.icon), 18, button->devicePixelRatioF());
        if (mirrored) {
            // The pixel ratio is read before the flip and set again after it, so the mirrored icon
            // keeps its logical size: 36 pixels at ratio 2 are drawn 18 wide, not 36.
            const qreal ratio = pixmap.devicePixelRatio();
            pixmap = pixmap.transformed(QTransform().scale(-1, 1));
            pixmap.setDevicePixelRatio(ratio);
        }
        button->setIcon(QIcon(pixmap));
    });
    return button;
}

// The check box of "启动时显示": a rounded square, filled with the primary colour and a check
// mark while checked.
class TipCheckButton : public QAbstractButton
{
public:
    explicit TipCheckButton(QWidget *parent)
        : QAbstractButton(parent)
    {
        setCheckable(true);
        setCursor(Qt::PointingHandCursor);
        setFixedSize(24, 24);
        setAccessibleName(QStringLiteral("启动时显示"));
        ToolkitTheme::follow(this, [this] { update(); });
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The 18-wide box leaves a margin of 3 on each side of the 24-wide button. The check mark
        // of 14 starts at 5 and ends at 19, which is 2 inside the box on each side.
        const QRectF box(3, 3, 18, 18);
        if (isChecked()) {
            p.setPen(Qt::NoPen);
            p.setBrush(ToolkitTheme::color(ToolkitTheme::scheme().primary));
            p.drawRoundedRect(box, 5, 5);
            p.drawPixmap(QPointF(5, 5),
                IconUtil::pixmap(QStringLiteral("check"),
                    ToolkitTheme::color(ToolkitTheme::scheme().onPrimary), 14, devicePixelRatioF()));
        } else {
            p.setPen(QPen(ToolkitTheme::color(ToolkitTheme::scheme().outline), 1.5));
            p.setBrush(Qt::NoBrush);
            // A pen is centred on its path, so half of its 1.5 width would fall outside the box.
            // The inset of 0.75 keeps the outline's outer edge level with the filled box of the
            // checked state.
            p.drawRoundedRect(box.adjusted(0.75, 0.75, -0.75, -0.75), 5, 5);
        }
    }
};

// The short bar in the primary colour under the card's title.
class TipTitleBar : public QWidget
{
public:
    explicit TipTitleBar(QWidget *parent)
        : QWidget(parent)
    {
        setFixedSize(28, 4);
        ToolkitTheme::follow(this, [this] { update(); });
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(ToolkitTheme::color(ToolkitTheme::scheme().primary));
        // A radius of half the bar's height of 4 makes its ends fully round.
        p.drawRoundedRect(rect(), 2, 2);
    }
};

// The tip as rich text of our own table, for its line height; the tip itself is escaped.
QString tipMarkup(qint64 index)
{
    // Escaping has to come before the line breaks are put in; the other way round, the inserted
    // break tags would be escaped too and show as text.
    QString text = TrobTips::tip(index).toHtmlEscaped();
    text.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    return QStringLiteral("<div style=\"line-height:160%\">") + text + QStringLiteral("</div>");
}

} // namespace

TrobTipsWidget::TrobTipsWidget(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("TrobTipsWidget"));
    // The frame gets no parent here; it is handed to the MyAnimatedVisibility below once its
    // contents are built.
    auto *card = new SurfaceFrame(HarmonyRectangleBorder(16),
        [] { return ToolkitTheme::color(ToolkitTheme::scheme().surfaceContainerLow); });
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(16, 12, 8, 8);
    column->setSpacing(6);

    auto *header = new QHBoxLayout;
    auto *titleColumn = new QVBoxLayout;
    titleColumn->setSpacing(2);
    QLabel *title = ToolkitTheme::label(
        QStringLiteral("每日Tips"), &ThemeData::titleMedium,
        [] { return ToolkitTheme::color(ToolkitTheme::data().paint.text); }, card, 700);
    title->setWordWrap(false);
    titleColumn->addWidget(title);
    titleColumn->addWidget(new TipTitleBar(card));
    header->addLayout(titleColumn);
    header->addStretch(1);
    m_close = tipIconButton(QStringLiteral("close"), false, QStringLiteral("关闭"), card);
    m_close->setObjectName(QStringLiteral("trobTipsClose"));
    header->addWidget(m_close, 0, Qt::AlignTop);
    column->addLayout(header);

    m_tip = new QLabel(card);
    m_tip->setObjectName(QStringLiteral("trobTip"));
    m_tip->setTextFormat(Qt::RichText);
    m_tip->setWordWrap(true);
    // The column's right margin is only 8, which puts the close button nearer the edge; the
    // label's own 8 brings the text to 16, the same as on the left.
    m_tip->setContentsMargins(0, 0, 8, 0);
    m_tip->setTextInteractionFlags(Qt::NoTextInteraction);
    ToolkitTheme::follow(m_tip, [this] {
        m_tip->setFont(ToolkitTheme::font(ToolkitTheme::data().bodyMedium));
        ToolkitTheme::setTextColor(m_tip, ToolkitTheme::color(ToolkitTheme::data().paint.text));
    });
    column->addWidget(m_tip);

    auto *footer = new QHBoxLayout;
    footer->setSpacing(4);
    m_check = new TipCheckButton(card);
    m_check->setObjectName(QStringLiteral("trobTipsShowAtStart"));
    footer->addWidget(m_check);
    QLabel *checkText = ToolkitTheme::label(
        QStringLiteral("启动时显示"), &ThemeData::bodySmall,
        [] { return ToolkitTheme::color(ToolkitTheme::data().paint.textVariant); }, card);
    checkText->setWordWrap(false);
    footer->addWidget(checkText);
    footer->addStretch(1);
    m_previous = tipIconButton(QStringLiteral("right"), true, QStringLiteral("上一条"), card);
    m_previous->setObjectName(QStringLiteral("trobTipsPrevious"));
    footer->addWidget(m_previous);
    m_next = tipIconButton(QStringLiteral("right"), false, QStringLiteral("下一条"), card);
    m_next->setObjectName(QStringLiteral("trobTipsNext"));
    footer->addWidget(m_next);
    column->addLayout(footer);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // The card opens with the board while "启动时显示" is on when the board is built; later
    // changes of that setting take effect at the next build.
    m_visibility = new MyAnimatedVisibility(card, trobSettings().value().showKnowledge, 500, this);
    // The transition works on the visibility box, so the box has to be created first.
    m_tipTransition = new HeightTransition(m_visibility, 300);
    outer->addWidget(m_visibility);

    // A height change still under way is stopped before the same box starts to hide. The setting
    // is not touched, so closing the card does not change whether it opens with the next board.
    connect(m_close, &QAbstractButton::clicked, this, [this] {
        m_tipTransition->stop();
        m_visibility->setShown(false);
    });
    // The button is checkable and flips itself before this runs. The stored value is what gets
    // negated, and follow() then sets the check mark from the stored value, so the setting has the
    // last word.
    connect(m_check, &QAbstractButton::clicked, this,
        [] { trobSettings().saveShowKnowledge(!trobSettings().value().showKnowledge); });
    connect(m_previous, &QAbstractButton::clicked, this, [] { trobSettings().moveTodayKnowledgeLast(); });
    connect(m_next, &QAbstractButton::clicked, this, [] { trobSettings().moveTodayKnowledgeNext(); });
    connect(&trobSettings(), &NotifierBase::changed, this, &TrobTipsWidget::follow);
    // The signal reports only later changes, so the first tip and check mark are filled in by this
    // direct call.
    follow();
}

QWidget *TrobTipsWidget::cardBox() const
{
    return m_visibility;
}

bool TrobTipsWidget::cardShown() const
{
    return m_visibility->isShown();
}

// Runs for a change of any of these settings, not only of the tip. Comparing the markup first
// means that ticking the check box neither sets the text again nor starts the height transition.
void TrobTipsWidget::follow()
{
    const TrobSetting s = trobSettings().value();
    const QString markup = tipMarkup(s.todayKnowledgeIndex);
    if (m_tip->text() != markup) {
        // Another tip eases the card to its height, unless the card is itself fading in or out.
        const int before = m_visibility->height();
        // The old height is taken before this line because the new text changes the height the
        // card asks for. If the card was 180 high, the transition starts from 180 whatever the new
        // tip needs.
        m_tip->setText(markup);
        if (m_tipTransition && m_visibility->isShown() && m_visibility->progress() >= 1) {
            m_tipTransition->runFrom(before);
        }
    }
    // setChecked does not emit clicked, so this cannot lead back into the handler that saves the
    // setting.
    m_check->setChecked(s.showKnowledge);
}

} // namespace tarnwick
