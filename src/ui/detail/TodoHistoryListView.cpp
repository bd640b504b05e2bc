#include "ui/detail/TodoHistoryListView.h"

#include "core/base/Clock.h"
#include "core/base/SpUtil.h"
#include "core/conflicts/TodoHistoryCard.h"
#include "core/conflicts/TodoHistoryListProvider.h"
#include "core/conflicts/TodoHistoryRestore.h"
#include "core/lists/TodoSettingNotifier.h"
#include "core/net/ErrorText.h"
#include "core/toolkit/ImageUtil.h"
#include "ui/shell/Responsive.h"
#include "ui/toolkit/BottomSheetUtil.h"
#include "ui/toolkit/DialogUtil.h"
#include "ui/toolkit/ModalHost.h"
#include "ui/toolkit/NetworkImageView.h"
#include "ui/toolkit/Spinner.h"
#include "ui/toolkit/ToolkitTheme.h"

#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTextLayout>
#include <QVBoxLayout>

namespace tarnwick {

namespace {

using TT = ToolkitTheme;

// The pictures shown for each side of an attachment change; further ones are summed up in a "+N"
// tile.
constexpr int kHistoryThumbs = 6;
// The room below the scrolling cards in the dialog form: the corner radius of sheet dialogs.
constexpr int kHistoryDialogBottomRoom = 16;

QColor historyOldColor()
{
    return TT::color(TT::data().paint.diffOldText);
}

QColor historyNewColor()
{
    return TT::color(TT::data().paint.diffNewText);
}

// One line of a difference: a sign and the text in its side's colour (the older side struck
// through), the changed span on a light tint of that colour, cut with an ellipsis.
class HistoryDiffLine : public QWidget
{
public:
    // Line breaks are replaced one for one by spaces, so the highlight offsets, which count
    // characters of `text`, stay right for m_text.
    HistoryDiffLine(const QString &text, bool isBefore, std::optional<qsizetype> start,
        std::optional<qsizetype> end, QWidget *parent)
        : QWidget(parent)
        , m_text(QString(text).replace(QLatin1Char('\n'), QLatin1Char(' ')))
        , m_before(isBefore)
    {
        // A missing, empty, reversed or out-of-range span leaves m_start at -1, which paints no
        // tint. An end past the text is cut back: offsets 1 and 10 on a text of 3 characters
        // become 1 and 3.
        if (start && end && *start >= 0 && *start < *end && *start < text.size()) {
            m_start = *start;
            m_end = std::min<qsizetype>(*end, text.size());
        }
        setFont(TT::font(TT::data().bodySmall));
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        TT::follow(this, [this] { update(); });
    }
    // The horizontal policy is Ignored, so the layout decides the width and the text is cut to it
    // while painting; the height is the part of this hint that counts.
    QSize sizeHint() const override { return { 200, fontMetrics().height() + 4 }; }
    QSize minimumSizeHint() const override { return { 40, fontMetrics().height() + 4 }; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Colours are looked up at each paint, which is why a repaint is enough when the theme
        // changes.
        const QColor ink = m_before ? historyOldColor() : historyNewColor();
        const QFontMetrics metrics = fontMetrics();
        // Measured with the plus for both signs, so the texts of the older and the newer line
        // start at the same x.
        const int signWidth = metrics.horizontalAdvance(QStringLiteral("＋")) + 4;
        painter.setPen(ink);
        painter.drawText(QRect(0, 0, signWidth, height()), Qt::AlignVCenter | Qt::AlignLeft,
            m_before ? QStringLiteral("－") : QStringLiteral("＋"));

        const int available = std::max(0, width() - signWidth);
        QString shown = metrics.elidedText(m_text, Qt::ElideRight, available);
        QTextLayout layout(shown, font());
        QList<QTextLayout::FormatRange> formats;
        QTextCharFormat base;
        base.setForeground(ink);
        base.setFontStrikeOut(m_before);
        formats.append({ 0, int(shown.size()), base });
        // A cut text ends in the ellipsis, which stands for no character at that offset and must
        // not be tinted. With 12 characters shown, 11 are visible, and a span from 8 to 20 is
        // tinted from 8 with length 3.
        const qsizetype visible = shown == m_text ? shown.size() : std::max<qsizetype>(0, shown.size() - 1);
        if (m_start >= 0 && m_start < visible) {
            QTextCharFormat span = base;
            QColor tint = ink;
            tint.setAlphaF(0.18);
            span.setBackground(tint);
            // A format range holds a start and a length, not an end. It comes after the base range
            // and starts from a copy of it, so ink and strike-through are kept under the tint.
            formats.append({ int(m_start), int(std::min(m_end, visible) - m_start), span });
        }
        layout.setFormats(formats);
        layout.beginLayout();
        // One line is enough, as the line breaks are gone and the text has already been cut to
        // `available`.
        QTextLine line = layout.createLine();
        line.setLineWidth(available);
        layout.endLayout();
        layout.draw(&painter, QPointF(signWidth, (height() - line.height()) / 2.0));
    }

private:
    QString m_text;
    bool m_before;
    qsizetype m_start = -1;
    qsizetype m_end = -1;
};

QWidget *historyThumbs(const QStringList &addresses, bool isBefore, QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *grid = new QGridLayout(box);
    grid->setContentsMargins(18, 2, 0, 2);
    grid->setSpacing(6);
    const int shown = int(std::min<qsizetype>(addresses.size(), kHistoryThumbs));
    for (int i = 0; i < shown; ++i) {
        auto *tile = new QLabel(box);
        tile->setFixedSize(44, 44);
        tile->setStyleSheet(QStringLiteral("background:%1;border-radius:8px;")
                                .arg(TT::color(TT::scheme().surfaceVariant).name()));
        auto *image
            = new NetworkImageView(ImageUtil::buildDisplayUrl(addresses.at(i).trimmed()), QSize(44, 44), 8, tile);
        image->move(0, 0);
        // Four tiles to a row: picture 5 has index 4 and starts the second row.
        grid->addWidget(tile, i / 4, i % 4);
    }
    if (addresses.size() > kHistoryThumbs) {
        auto *more = new QLabel(QStringLiteral("+%1").arg(addresses.size() - kHistoryThumbs), box);
        more->setTextFormat(Qt::PlainText);
        more->setAlignment(Qt::AlignCenter);
        more->setFixedSize(44, 44);
        const QColor ink = isBefore ? historyOldColor() : historyNewColor();
        QColor tint = ink;
        tint.setAlphaF(0.12);
        more->setStyleSheet(QStringLiteral("color:%1;background:%2;border-radius:8px;")
                                .arg(ink.name(), tint.name(QColor::HexArgb)));
        // Takes the cell after the last picture. With 9 addresses, 6 tiles are shown and "+3" goes
        // to row 6 / 4 = 1, column 6 % 4 = 2.
        grid->addWidget(more, shown / 4, shown % 4);
    }
    // The empty fifth column takes the spare width, so the tiles stay together on the left.
    grid->setColumnStretch(4, 1);
    return box;
}

QWidget *historyItemsView(const QList<TodoHistoryDiffItem> &items, QWidget *parent)
{
    // Shows at most three changes, each as its label, the older line and the newer line; five
    // changes end with "+2 项变更".
    auto *view = new QWidget(parent);
    auto *column = new QVBoxLayout(view);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    const auto variant = [] { return TT::color(TT::data().paint.textVariant); };
    if (items.isEmpty()) {
        column->addWidget(TT::label(QStringLiteral("无字段变更"), &ThemeData::bodySmall, variant, view));
        return view;
    }
    for (qsizetype i = 0; i < std::min<qsizetype>(items.size(), 3); ++i) {
        const TodoHistoryDiffItem &item = items.at(i);
        column->addWidget(TT::label(
            item.label + (item.creatorOnly ? QStringLiteral("（仅创建者）") : QString()),
            &ThemeData::labelLarge, [] { return TT::color(TT::data().paint.text); }, view));
        // Attachments are recognised by their label text. This string has to stay equal to the
        // label the items carry, otherwise the picture tiles are left out.
        const bool attachment = item.label == QStringLiteral("附件");
        column->addWidget(
            new HistoryDiffLine(item.before, true, item.beforeHighlightStart, item.beforeHighlightEnd, view));
        if (attachment && !item.removedImages.isEmpty()) {
            column->addWidget(historyThumbs(item.removedImages, true, view));
        }
        column->addWidget(
            new HistoryDiffLine(item.after, false, item.afterHighlightStart, item.afterHighlightEnd, view));
        if (attachment && !item.addedImages.isEmpty()) {
            column->addWidget(historyThumbs(item.addedImages, false, view));
        }
    }
    if (items.size() > 3) {
        column->addWidget(TT::label(
            QStringLiteral("+%1 项变更").arg(items.size() - 3), &ThemeData::bodySmall, variant, view));
    }
    return view;
}

// A text of at most `maxLines` lines at the width it gets, the last one cut with an ellipsis when
// the text goes on.
class HistoryClampedLabel : public QLabel
{
public:
    // The label never wraps by itself: m_full keeps the whole text, and the QLabel's own text is
    // the result of clamped(), already broken into lines for the current width.
    HistoryClampedLabel(const QString &text, int maxLines, QWidget *parent)
        : QLabel(parent)
        , m_full(text)
        , m_maxLines(maxLines)
    {
        setTextFormat(Qt::PlainText);
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        setText(text);
    }
    QString fullText() const { return m_full; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        // Computed from the full text, not from the text now shown, so the answer also holds for
        // widths other than the current one. Two lines at a spacing of 16 give 34.
        return int(clamped(width).size()) * fontMetrics().lineSpacing() + 2;
    }
    // Before the first layout the width may be zero, so the height is worked out for the hinted
    // 200.
    QSize sizeHint() const override { return { 200, heightForWidth(width() > 0 ? width() : 200) }; }
    QSize minimumSizeHint() const override { return { 40, fontMetrics().lineSpacing() + 2 }; }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QLabel::resizeEvent(event);
        refit();
    }
    void changeEvent(QEvent *event) override
    {
        // The base class goes first, then the lines are broken again, since a new font changes
        // where they end.
        QLabel::changeEvent(event);
        if (event->type() == QEvent::FontChange) {
            refit();
        }
    }

private:
    void refit()
    {
        const QString shown = clamped(width()).join(QLatin1Char('\n'));
        // The new text and the geometry update can bring another resize and thus another call;
        // leaving an unchanged text alone ends that.
        if (shown != text()) {
            setText(shown);
            updateGeometry();
        }
    }
    QStringList clamped(int width) const
    {
        QStringList lines;
        // Without a width no line can be broken, so the whole text counts as one line.
        if (width <= 0) {
            return { m_full };
        }
        QTextLayout layout(m_full, font());
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            // On the last allowed line everything that remains is taken as one string, and
            // elidedText adds the ellipsis if it doesn't fit. With two lines allowed, this happens
            // when one line is already collected.
            if (lines.size() + 1 == m_maxLines) {
                const QString rest = m_full.mid(line.textStart()).simplified();
                lines.append(fontMetrics().elidedText(rest, Qt::ElideRight, width));
                break;
            }
            // Trimming drops the space at which the line was broken.
            lines.append(m_full.mid(line.textStart(), line.textLength()).trimmed());
        }
        layout.endLayout();
        // There is at least one line in the result, so the label keeps a height even for an empty
        // text.
        return lines.isEmpty() ? QStringList { QString() } : lines;
    }

    QString m_full;
    int m_maxLines;
};

// A label on one line, cut with an ellipsis at the width it gets.
class HistoryElidedLabel : public QLabel
{
public:
    HistoryElidedLabel(const QString &text, QWidget *parent)
        : QLabel(parent)
        , m_full(text)
    {
        setTextFormat(Qt::PlainText);
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        setText(text);
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QLabel::resizeEvent(event);
        // Always cut from m_full: cutting the text on display would lose the rest for good once
        // the label had been narrow.
        setText(fontMetrics().elidedText(m_full, Qt::ElideRight, width()));
    }

private:
    QString m_full;
};

QLabel *historyLine(const QString &text, const TextStyle ThemeData::*style, TT::ColorRole color,
    QWidget *parent, int weight = 0)
{
    // A weight of 0 means the style's own weight. The style is passed as a pointer to a ThemeData
    // member and the colour as a function, so both are read from the current theme each time the
    // callback runs.
    auto *label = new HistoryElidedLabel(text, parent);
    TT::follow(label, [label, style, color, weight] {
        label->setFont(weight > 0 ? TT::font(TT::data().*style, weight) : TT::font(TT::data().*style));
        TT::setTextColor(label, color());
    });
    return label;
}

// The avatar circle: the picture over a neutral circle with a person outline, which stays when
// there is no picture or it cannot be had.
class HistoryAvatar : public QWidget
{
public:
    HistoryAvatar(const QString &address, bool viewer, QWidget *parent)
        : QWidget(parent)
        , m_viewer(viewer)
    {
        // The viewer's avatar is 8 pixels taller to hold the pill, which reaches from y 33 to 47
        // and, 22 wide from x 9, is centred on the circle's middle at x 20.
        setFixedSize(40, viewer ? 48 : 40);
        if (!address.isEmpty()) {
            auto *image = new NetworkImageView(ImageUtil::buildDisplayUrl(address), QSize(40, 40), 20, this);
            image->move(0, 0);
        }
        if (viewer) {
            auto *pill = TT::label(
                QStringLiteral("我"), &ThemeData::labelMedium,
                [] { return TT::color(TT::scheme().onPrimary); }, this);
            pill->setAlignment(Qt::AlignCenter);
            pill->setFixedSize(22, 14);
            pill->setStyleSheet(QStringLiteral("background:%1;border-radius:7px;")
                                    .arg(TT::color(TT::scheme().primary).name()));
            pill->move(9, 33);
        }
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // Painted in every case. The picture is a child widget and therefore lies above this
        // figure.
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(TT::color(TT::scheme().surfaceVariant));
        painter.drawEllipse(QRectF(0, 0, 40, 40));
        painter.setBrush(TT::color(TT::data().paint.icon));
        painter.drawEllipse(QRectF(14, 8, 12, 12));
        QPainterPath shoulders;
        // The curve's control points lie at y 22, so the shoulders peak at 24.5, a little below
        // the head, which ends at y 20.
        shoulders.moveTo(9, 32);
        shoulders.cubicTo(9, 22, 31, 22, 31, 32);
        shoulders.closeSubpath();
        painter.drawPath(shoulders);
    }

private:
    bool m_viewer;
};

// Covers a card at 30 % of the surface while a restore runs, so the card reads at 70 %.
class HistoryDimmer : public QWidget
{
public:
    explicit HistoryDimmer(QWidget *parent)
        : QWidget(parent)
    {
        // Mouse events pass through to the card below, whose own restoring check is what makes it
        // inert.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(TT::color(TT::scheme().surface, 0.3));
        painter.drawRoundedRect(QRectF(rect()), 12, 12);
    }
};

// A card the user taps to restore its version; dimmed and inert while a restore runs.
class HistoryCardFrame : public QFrame
{
public:
    HistoryCardFrame(bool restoring, std::function<void()> onTap, QWidget *parent)
        : QFrame(parent)
        , m_restoring(restoring)
        , m_onTap(std::move(onTap))
    {
        // The flag is fixed for the life of the frame; setRestoring changes the state by building
        // new cards.
        setCursor(restoring ? Qt::ArrowCursor : Qt::PointingHandCursor);
        setObjectName(QStringLiteral("historyCard"));
        if (restoring) {
            m_dimmer = new HistoryDimmer(this);
        }
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(TT::color(TT::scheme().outlineVariant), 1));
        painter.setBrush(TT::color(TT::scheme().surfaceContainerLow));
        // The inset of half a pixel keeps the one-pixel outline wholly inside the widget; on the
        // bare rectangle half of it would be clipped.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    }
    void resizeEvent(QResizeEvent *event) override
    {
        QFrame::resizeEvent(event);
        if (m_dimmer) {
            m_dimmer->setGeometry(rect());
            // The dimmer is created in the constructor, before the card's contents, and later
            // siblings stack above earlier ones. Raising it when the card gets its size puts it
            // over them.
            m_dimmer->raise();
        }
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // The release has to happen inside the card, so dragging off it before letting go cancels
        // the tap.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && !m_restoring
            && m_onTap) {
            m_onTap();
        }
    }

private:
    bool m_restoring;
    std::function<void()> m_onTap;
    QWidget *m_dimmer = nullptr;
};

QWidget *historyTintedBox(QWidget *parent)
{
    auto *box = new QFrame(parent);
    box->setObjectName(QStringLiteral("historyTint"));
    // The object-name selector limits the style to the box itself; a bare rule would be inherited
    // by the labels inside and give each its own background.
    box->setStyleSheet(QStringLiteral("#historyTint{background:%1;border-radius:8px;}")
                           .arg(TT::color(TT::scheme().surfaceContainerHigh).name()));
    return box;
}

} // namespace

// Runs one restore for a view that may close meanwhile.
class TodoHistoryRestoreRun
{
public:
    static QCoro::Task<void> run(
        QPointer<TodoHistoryListView> view, QString todoIndexId, QJsonObject snapshot, qint64 version)
    {
        // `view` must be alive on entry, which the caller checks. The arguments are taken by
        // value, as the coroutine outlives the call that starts it.
        view->setRestoring(true);
        const bool restored = co_await TodoHistoryRestore::restoreToSnapshot(todoIndexId, snapshot, version);
        // The sheet may have been closed during the wait. The restore has then run to its end all
        // the same, and there is no view left to update.
        if (!view) {
            co_return;
        }
        // Clearing the flag comes before closing, so after a failed restore the cards are rebuilt
        // and can be tapped again, while the sheet stays open.
        view->setRestoring(false);
        if (restored) {
            ModalLayer::dismissEnclosing(view, QVariant());
        }
    }
};

TodoHistoryListView::TodoHistoryListView(Todo todo, QWidget *parent)
    : QWidget(parent)
    , m_todo(std::move(todo))
    , m_column(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("todoHistoryList"));
    m_column->setContentsMargins(16, 8, 16, 16);
    m_column->setSpacing(12);
    m_entry = globalProviderContainer().read(todoHistoryListProvider).watch(m_todo.todoIndexId);
    connect(m_entry.get(), &TodoHistoryListEntry::changed, this, &TodoHistoryListView::rebuild);
    // The settings hold the time display mode from which the cards' time texts are made.
    connect(&globalProviderContainer().read(todoSettingProvider), &NotifierBase::changed, this,
        &TodoHistoryListView::rebuild);
    // The entry may already have its data, in which case no change signal need follow; this first
    // call shows whatever state it is in.
    rebuild();
}

TodoHistoryListView::~TodoHistoryListView() = default;

void TodoHistoryListView::showSheet(QWidget *context, const Todo &todo)
{
    auto *view = new TodoHistoryListView(todo);
    view->setMinimumWidth(320);
    CustomSheetOptions options;
    options.title = QStringLiteral("历史记录");
    options.maxWidth = 560;
    if (!Responsive::isSmall(context)) {
        // The cards scroll under a straight edge that stops above the dialog's rounded bottom,
        // so no line runs into the corners or is cut by the dialog's very edge.
        options.paddingBottom = kHistoryDialogBottomRoom;
    }
    // The view counts on standing inside a modal layer: a successful restore dismisses the one
    // that encloses it.
    BottomSheetUtil::showCustomBottomSheet(context, view, options);
}

void TodoHistoryListView::setRestoring(bool restoring)
{
    // An unchanged flag does nothing. A real change rebuilds everything, because frames, spinners
    // and restore arrows are chosen when a card is made.
    if (m_restoring != restoring) {
        m_restoring = restoring;
        rebuild();
    }
}

void TodoHistoryListView::rebuild()
{
    // Taking an item out of the layout leaves its widget a visible child of the view, so it is
    // hidden at once. Its deletion is deferred in case one of its own handlers is still running;
    // the layout item itself now belongs to this loop and is deleted directly.
    while (QLayoutItem *child = m_column->takeAt(0)) {
        if (QWidget *widget = child->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete child;
    }
    const auto variant = [] { return TT::color(TT::data().paint.textVariant); };
    switch (m_entry->state()) {
    case TodoHistoryListEntry::State::loading: {
        auto *spinner = new Spinner(
            Spinner::Kind::fadingCircle, 28, [] { return TT::color(TT::data().paint.accentIcon); }, 1200,
            this);
        m_column->addWidget(spinner, 0, Qt::AlignCenter);
        return;
    }
    case TodoHistoryListEntry::State::error:
        m_column->addWidget(TT::label(
            QStringLiteral("加载失败：") + ErrorText::forUser(m_entry->errorText()), &ThemeData::bodyMedium, variant, this));
        return;
    case TodoHistoryListEntry::State::data:
        break;
    }
    const QList<TodoHistoryRecord> &records = m_entry->data().records;
    if (records.isEmpty()) {
        m_column->addWidget(TT::label(QStringLiteral("暂无历史记录"), &ThemeData::bodyMedium, variant, this),
            0, Qt::AlignCenter);
        return;
    }
    // Without a stored user id the viewer is -1.
    const qint64 viewer = SpUtil::getInt(QStringLiteral("userId"), -1);
    const qint64 mode = globalProviderContainer().read(todoSettingProvider).value().timeDisplayMode;
    const QList<TodoHistoryCard> cards
        = TodoHistoryCard::build(m_todo, records, viewer, mode, Clock::instance().nowMs());
    for (qsizetype i = 0; i < cards.size(); ++i) {
        const TodoHistoryCard &card = cards.at(i);
        // Copied, because the tap comes later, when the entry may hold other records than the list
        // referred to here.
        const TodoHistoryRecord record = records.at(i);
        QPointer<TodoHistoryListView> self(this);
        auto *frame = new HistoryCardFrame(
            m_restoring,
            [self, record, time = card.timeText] {
                if (self) {
                    self->confirmRestore(record, time);
                }
            },
            this);
        auto *cardColumn = new QVBoxLayout(frame);
        cardColumn->setContentsMargins(12, 12, 12, 12);
        cardColumn->setSpacing(8);

        auto *header = new QHBoxLayout;
        header->setSpacing(10);
        header->addWidget(new HistoryAvatar(card.actorAvatar, card.actorIsViewer, frame), 0, Qt::AlignTop);
        auto *who = new QVBoxLayout;
        who->setSpacing(2);
        who->addWidget(historyLine(
            card.actorLabel, &ThemeData::titleSmall, [] { return TT::color(TT::data().paint.text); }, frame,
            700));
        who->addWidget(historyLine(card.timeText, &ThemeData::bodySmall, variant, frame));
        // The device line appears just on the viewer's own versions.
        if (card.actorIsViewer) {
            who->addWidget(historyLine(
                card.deviceInfo, &ThemeData::bodySmall, [] { return TT::color(TT::data().paint.hint); },
                frame));
        }
        header->addLayout(who, 1);
        auto *badge = TT::label(
            QStringLiteral("v%1 · %2").arg(card.version).arg(card.kindLabel), &ThemeData::labelLarge,
            [] { return TT::color(TT::data().paint.accentText); }, frame);
        badge->setWordWrap(false);
        badge->setStyleSheet(QStringLiteral("padding:2px 8px;border-radius:9px;background:%1;")
                                 .arg(TT::color(TT::scheme().primary, 0.12).name(QColor::HexArgb)));
        header->addWidget(badge, 0, Qt::AlignTop);
        // The flag belongs to the view, not to one version, so during a restore every card shows a
        // spinner in place of the arrow.
        if (m_restoring) {
            header->addWidget(new Spinner(
                                  Spinner::Kind::fadingCircle, 16,
                                  [] { return TT::color(TT::data().paint.accentIcon); }, 1200, frame),
                0, Qt::AlignTop);
        } else {
            auto *go = TT::label(
                QStringLiteral("↺"), &ThemeData::titleSmall, [] { return TT::color(TT::data().paint.icon); },
                frame);
            go->setToolTip(QStringLiteral("恢复到该版本"));
            header->addWidget(go, 0, Qt::AlignTop);
        }
        cardColumn->addLayout(header);

        QWidget *tint = historyTintedBox(frame);
        auto *tintColumn = new QVBoxLayout(tint);
        tintColumn->setContentsMargins(10, 8, 10, 8);
        tintColumn->setSpacing(6);
        tintColumn->addWidget(historyLine(
            card.summary, &ThemeData::bodySmall, [] { return TT::color(TT::data().paint.text); }, tint, 600));
        // These items come with the card; the confirmation works out its own list against m_todo.
        tintColumn->addWidget(historyItemsView(card.items, tint));
        cardColumn->addWidget(tint);

        m_column->addWidget(frame);
    }
}

void TodoHistoryListView::confirmRestore(const TodoHistoryRecord &record, const QString &timeText)
{
    // Guards against opening a confirmation during a restore; onOk repeats the test, since the
    // dialog can stay open for any length of time.
    if (m_restoring) {
        return;
    }
    const qint64 viewer = SpUtil::getInt(QStringLiteral("userId"), -1);
    // The lower bound matters when nobody is signed in: an owner id of -1 would equal the viewer's
    // fallback of -1 and pass for ownership.
    const bool isOwner = m_todo.ownerId >= 1 && m_todo.ownerId == viewer;
    // Names of categories and parents in the differences are resolved through maps made from the
    // loaded records.
    const TodoHistoryTitleMaps maps = TodoHistoryTitleMaps::fromRecords(m_entry->data().records);
    const QList<TodoHistoryDiffItem> items = TodoHistoryDiffUtil::buildTodoHistoryDiffItems(
        m_todo, isOwner, record.snapshot, maps.categoryResolver(), maps.parentResolver());

    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(20, 0, 20, 8);
    column->setSpacing(6);
    const auto text = [] { return TT::color(TT::data().paint.text); };
    const auto variant = [] { return TT::color(TT::data().paint.textVariant); };
    column->addWidget(TT::label(QStringLiteral("将把该历史记录覆盖为新的版本并同步到服务器。"),
        &ThemeData::bodyMedium, text, content));
    column->addWidget(
        TT::label(QStringLiteral("版本：%1").arg(record.version), &ThemeData::bodySmall, variant, content));
    column->addWidget(
        TT::label(QStringLiteral("时间：") + timeText, &ThemeData::bodySmall, variant, content));
    QWidget *tint = historyTintedBox(content);
    auto *tintColumn = new QVBoxLayout(tint);
    tintColumn->setContentsMargins(10, 8, 10, 8);
    tintColumn->setSpacing(6);
    // The summary is held to two lines, so a long list of differences cannot stretch the dialog;
    // the single changes follow below it, three at most.
    auto *summary = new HistoryClampedLabel(
        QStringLiteral("与当前版本差异：") + TodoHistoryDiffUtil::buildTodoDiffTextFromItems(items), 2, tint);
    summary->setObjectName(QStringLiteral("historyRestoreSummary"));
    TT::follow(summary, [summary, text] {
        // Setting the font reaches HistoryClampedLabel::changeEvent, which breaks the text anew
        // for the new metrics.
        summary->setFont(TT::font(TT::data().bodySmall));
        TT::setTextColor(summary, text());
    });
    tintColumn->addWidget(summary);
    tintColumn->addWidget(historyItemsView(items, tint));
    column->addWidget(tint);

    DialogOptions options;
    options.title = QStringLiteral("恢复到该版本？");
    options.okText = QStringLiteral("恢复");
    options.cancelText = QStringLiteral("取消");
    options.dialogWidth = DialogWidth::small;
    // Nothing has been changed up to this point, so cancelling has nothing to undo.
    options.onCancel = [] {};
    QPointer<TodoHistoryListView> self(this);
    // Id, snapshot and version are copied for onOk, which runs after this method has returned and
    // `record` may be gone.
    const QString id = m_todo.todoIndexId;
    const QJsonObject snapshot = record.snapshot;
    const qint64 version = record.version;
    options.onOk = [self, id, snapshot, version] {
        // The view may have closed or another restore may have begun while the dialog was open.
        // Checking here also meets the demand of run(), which uses the view before its first wait.
        // The returned task is not awaited and finishes by itself.
        if (self && !self->m_restoring) {
            TodoHistoryRestoreRun::run(self, id, snapshot, version);
        }
    };
    DialogUtil::showCustomDialog(this, content, options);
}

} // namespace tarnwick
