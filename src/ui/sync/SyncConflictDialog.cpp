/*
 * Shows the user in which fields two versions of a record differ and returns the version to keep.
 * install registers a prompter whose show function starts the coroutine showSyncConflictDialog;
 * this opens the dialog through show and waits for the chosen signal. show builds one row per
 * differing field, and conflictRow picks the form of the comparison. A button only stores its
 * action and closes the layer; the answer leaves through the close callback and is empty when no
 * button was used.
 */
#include "ui/sync/SyncConflictDialog.h"

#include "core/conflicts/SyncConflictDiffUtil.h"
#include "core/conflicts/SyncConflictDisplay.h"
#include "core/conflicts/SyncConflictUnifiedDiffUtil.h"
#include "core/shell/ExtraColors.h"
#include "core/shell/Hct.h"
#include "core/shell/PaintColors.h"
#include "core/sync/SyncConflictResolution.h"
#include "core/toolkit/ImageUtil.h"
#include "ui/shell/IconUtil.h"
#include "ui/shell/Navigator.h"
#include "ui/sync/DialogAnswerOnce.h"
#include "ui/toolkit/DialogUtil.h"
#include "ui/toolkit/FitScrollArea.h"
#include "ui/toolkit/ModalHost.h"
#include "ui/toolkit/NetworkImageView.h"
#include "ui/toolkit/TextButton.h"
#include "ui/toolkit/ToolkitTheme.h"

#include <QAbstractTextDocumentLayout>
#include <QCoro/QCoroSignal>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QVBoxLayout>

#include <cmath>

namespace tarnwick {

namespace {

using TT = ToolkitTheme;
using Style = SyncConflictFieldDisplayStyle;

// The red and the green of the difference views. The split view marks what only one side has:
// red in this device's column, green in the server's. The line view marks lines by their sign:
// "+" (this device's) green, "-" (the server's) red.
QColor conflictRedInk()
{
    return TT::color(TT::data().paint.diffOldText);
}

QColor conflictGreenInk()
{
    return TT::color(TT::data().paint.diffNewText);
}

// Alpha runs from 0 to 255: the 38 used for marked text is about 15 percent, the 20 used for line
// bands about 8.
QColor conflictTint(const QColor &ink, int alpha)
{
    QColor tint = ink;
    tint.setAlpha(alpha);
    return tint;
}

QColor conflictDivider(double opacity = 1.0)
{
    return TT::color(TT::scheme().outlineVariant, opacity);
}

// The divider colour where it must be seen, on text and icons: its nearest tone that reads at
// 3:1 on the dialog's surface, on a picture tile's tint of the divider and under a pressed
// button's tint of the ink itself.
QColor conflictDividerInk()
{
    const ColorScheme &scheme = TT::scheme();
    const Hct divider = Hct::fromArgb(scheme.outlineVariant);
    // Alpha is forced to opaque, because a contrast can only be judged between solid colours.
    const Argb surface = scheme.surface | 0xFF000000u;
    // The 0.08 matches the tint ConflictImageTile paints behind its icon when a picture fails;
    // change both together.
    const Argb tile = ExtraColors::lerpColor(surface, scheme.outlineVariant | 0xFF000000u, 0.08);
    // A function instead of a fixed list, because the third background is mixed from the very ink
    // being tried and changes with each candidate tone.
    const auto backgrounds = [surface, tile](Argb ink) {
        return std::vector<Argb> { surface, tile, ExtraColors::lerpColor(surface, ink | 0xFF000000u, 0.16) };
    };
    return TT::color(PaintColors::toneWithContrast(
        divider.hue(), divider.chroma(), divider.tone(), backgrounds, PaintColors::kIconContrast));
}

QLabel *conflictLabel(
    const QString &text, const TextStyle ThemeData::*style, QWidget *parent,
    TT::ColorRole color = [] { return TT::color(TT::scheme().onSurface); }, int weight = 0)
{
    QLabel *label = TT::label(text, style, std::move(color), parent, weight);
    // The texts come from the records, so anything that looks like markup must appear as typed.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // The width of the text is ignored, so a long value wraps within its column instead of
    // widening the dialog.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return label;
}

QLabel *conflictCaption(const QString &text, QWidget *parent)
{
    return conflictLabel(
        text, &ThemeData::labelLarge, parent, [] { return TT::color(TT::data().paint.textVariant); });
}

// One side of a character difference: its text as plain text, what only this side has on a tint
// of its colour.
class ConflictSplitTextView : public QTextEdit
{
public:
    ConflictSplitTextView(QList<SyncConflictDisplay::Span> spans, bool localSide, QWidget *parent)
        : QTextEdit(parent)
        , m_spans(std::move(spans))
        , m_local(localSide)
    {
        setReadOnly(true);
        setFrameShape(QFrame::NoFrame);
        // The view never scrolls by itself. It asks for the height its text needs, and the scroll
        // area around the rows does the scrolling.
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        setAcceptRichText(false);
        viewport()->setAutoFillBackground(false);
        setStyleSheet(QStringLiteral("QTextEdit { background: transparent; }"));
        document()->setDocumentMargin(0);
        // fill is reached only through here. The colours are fixed in the character formats, so a
        // new theme needs the text inserted again and not just a repaint.
        TT::follow(this, [this] { fill(); });
    }
    bool hasHeightForWidth() const override { return true; }
    // Measures on a copy, because setting the width on the live document would change the layout
    // on screen. A text 31.2 high gives 32 and, with the 2 pixels to spare, 34.
    int heightForWidth(int width) const override
    {
        std::unique_ptr<QTextDocument> copy(document()->clone());
        copy->setTextWidth(std::max(1, width));
        return int(std::ceil(copy->size().height())) + 2;
    }
    // Before the first layout there is no width to measure with, so 120 is assumed; resizeEvent
    // corrects the height later.
    QSize sizeHint() const override { return { 120, heightForWidth(width() > 0 ? width() : 120) }; }
    QSize minimumSizeHint() const override { return { 40, heightForWidth(width() > 0 ? width() : 120) }; }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QTextEdit::resizeEvent(event);
        // The wrapping, and with it the height, depends on the new width, so the surrounding
        // layout has to ask again.
        updateGeometry();
    }

private:
    void fill()
    {
        // fill runs again on a theme change; without clearing, the text would be appended a second
        // time.
        clear();
        setFont(TT::font(TT::data().bodySmall));
        const QColor ink = m_local ? conflictRedInk() : conflictGreenInk();
        QTextCharFormat plain;
        plain.setForeground(TT::color(TT::scheme().onSurface));
        QTextCharFormat marked;
        marked.setForeground(ink);
        marked.setBackground(conflictTint(ink, 38));
        QTextCursor cursor(document());
        for (const SyncConflictDisplay::Span &span : m_spans) {
            // insertText takes plain text, so each span keeps exactly the format given here,
            // whatever it contains.
            cursor.insertText(span.text, span.onlyHere ? marked : plain);
        }
        updateGeometry();
    }

    QList<SyncConflictDisplay::Span> m_spans;
    bool m_local;
};

// The changed lines of a long text, each on a band of its side's tint, "+" this device's, "-" the
// server's; at most 40, then a note.
QWidget *conflictLineBlock(const QString &local, const QString &server, QWidget *parent)
{
    auto *block = new QWidget(parent);
    block->setObjectName(QStringLiteral("conflictLineDiff"));
    block->setAttribute(Qt::WA_StyledBackground, true);
    auto *column = new QVBoxLayout(block);
    // Leaves room for the one-pixel border drawn by the style sheet below.
    column->setContentsMargins(1, 1, 1, 1);
    column->setSpacing(0);
    const SyncConflictUnifiedDiffResult result = SyncConflictUnifiedDiffUtil::build(local, server);
    for (const SyncConflictUnifiedDiffLine &line : result.lines) {
        const bool mine = line.prefix == QLatin1String("+");
        QLabel *band = conflictLabel(line.prefix + QLatin1Char(' ') + line.text, &ThemeData::bodySmall, block,
            [mine] { return mine ? conflictGreenInk() : conflictRedInk(); });
        band->setTextInteractionFlags(Qt::NoTextInteraction);
        band->setContentsMargins(6, 1, 6, 1);
        // The band's tint is the palette's window colour, which a label paints only with this set.
        band->setAutoFillBackground(true);
        TT::follow(band, [band, mine] {
            QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
            mono.setPixelSize(TT::data().bodySmall.size);
            band->setFont(mono);
            QPalette palette = band->palette();
            palette.setColor(
                QPalette::Window, conflictTint(mine ? conflictGreenInk() : conflictRedInk(), 20));
            band->setPalette(palette);
        });
        column->addWidget(band);
    }
    TT::follow(block, [block] {
        const QColor fill = TT::color(TT::scheme().surfaceContainerHighest, 0.4);
        // The selector names the block itself, so the bands and their labels do not get the border
        // as well.
        block->setStyleSheet(
            QStringLiteral("#conflictLineDiff { background: %1; border: 1px solid %2; }")
                .arg(fill.name(QColor::HexArgb), conflictDivider(0.6).name(QColor::HexArgb)));
    });
    if (result.truncated) {
        QWidget *note = conflictCaption(QStringLiteral("…（内容较长，已截断）"), parent);
        // The wrapper becomes the parent of block and note, so the caller gets a single widget
        // whether or not the text was cut.
        auto *wrap = new QWidget(parent);
        auto *wrapColumn = new QVBoxLayout(wrap);
        wrapColumn->setContentsMargins(0, 0, 0, 0);
        wrapColumn->setSpacing(4);
        wrapColumn->addWidget(block);
        wrapColumn->addWidget(note);
        return wrap;
    }
    return block;
}

// A picture tile: the thumbnail form of the address, loaded only as the address rule allows, on a
// faint square while it loads; a picture that cannot be had shows a picture icon on a fainter one.
class ConflictImageTile : public QWidget
{
public:
    ConflictImageTile(const QString &url, QWidget *parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("conflictImage"));
        setFixedSize(56, 56);
        m_image = new NetworkImageView(ImageUtil::buildDisplayUrl(url), QSize(56, 56), 8, this);
        m_image->setGeometry(rect());
        // The failure arrives after the tile was first painted, so a repaint is needed to bring up
        // the icon and the fainter square.
        QObject::connect(m_image, &NetworkImageView::loadFailed, this, [this] { update(); });
        TT::follow(this, [this] { update(); });
    }
    bool failed() const { return m_image->failed(); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(conflictDivider(failed() ? 0.08 : 0.15));
        painter.drawRoundedRect(rect(), 8, 8);
        if (failed()) {
            // Centred in the tile: (56 - 18) / 2 puts the icon at 19, 19. The device pixel ratio
            // keeps it sharp on scaled screens.
            constexpr int kIcon = 18;
            painter.drawPixmap((width() - kIcon) / 2, (height() - kIcon) / 2,
                IconUtil::pixmap(QStringLiteral("image_broken"), conflictDividerInk(), kIcon,
                    devicePixelRatioF()));
        }
    }

private:
    NetworkImageView *m_image = nullptr;
};

QWidget *conflictImages(const QJsonValue &raw, QWidget *parent)
{
    const QStringList urls = SyncConflictDisplay::decodeUrls(raw);
    if (urls.isEmpty()) {
        return conflictLabel(QStringLiteral("无"), &ThemeData::bodySmall, parent);
    }
    auto *grid = new QWidget(parent);
    auto *layout = new QGridLayout(grid);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    constexpr int kPerRow = 2;
    for (int i = 0; i < urls.size(); ++i) {
        // Fills row by row: pictures 0, 1 and 2 go to (0,0), (0,1) and (1,0).
        layout->addWidget(new ConflictImageTile(urls.at(i), grid), i / kPerRow, i % kPerRow);
    }
    // Column 2 stays empty and takes the spare width, so the tiles stay together at the left.
    layout->setColumnStretch(kPerRow, 1);
    return grid;
}

QWidget *conflictSide(const QString &caption, QWidget *content, QWidget *parent)
{
    auto *side = new QWidget(parent);
    // Ignoring the content's width lets the equal stretch factors in conflictRow give both sides
    // the same width, even when one holds far more text.
    side->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto *column = new QVBoxLayout(side);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(conflictCaption(caption, side));
    content->setParent(side);
    column->addWidget(content);
    // Keeps the shorter side at the top when the other is taller.
    column->addStretch(1);
    return side;
}

// The style decides first: a line difference fills the whole row with one block and returns early.
// A split text difference, the pictures of "subImages" and plain formatted values each yield two
// contents, which end up side by side under their captions. Because the style is tested before the
// field name, "subImages" shows pictures only when its style is neither of the two text
// differences.
QWidget *conflictRow(const SyncConflictFieldDiff &d, QWidget *parent)
{
    auto *row = new QWidget(parent);
    row->setObjectName(QStringLiteral("conflictRow"));
    row->setProperty("field", d.field);
    auto *column = new QVBoxLayout(row);
    column->setContentsMargins(0, 10, 0, 10);
    column->setSpacing(6);
    column->addWidget(conflictLabel(SyncConflictDisplay::fieldLabel(d.field), &ThemeData::titleSmall, row));
    const QString localText = SyncConflictDisplay::asDisplayText(d.localValue);
    const QString serverText = SyncConflictDisplay::asDisplayText(d.serverValue);
    if (d.style == Style::unifiedLineDiff) {
        column->addWidget(conflictCaption(QStringLiteral("差异（+ 本地 / - 云端）"), row));
        column->addWidget(conflictLineBlock(localText, serverText, row));
        return row;
    }
    QWidget *localContent = nullptr;
    QWidget *serverContent = nullptr;
    if (d.style == Style::splitTextDiff) {
        // Both calls pass the texts in the same order, local then server; only the last argument
        // says whose spans are wanted.
        localContent = new ConflictSplitTextView(
            SyncConflictDisplay::splitSideSpans(localText, serverText, true), true, row);
        serverContent = new ConflictSplitTextView(
            SyncConflictDisplay::splitSideSpans(localText, serverText, false), false, row);
    } else if (d.field == QLatin1String("subImages")) {
        localContent = conflictImages(d.localValue, row);
        serverContent = conflictImages(d.serverValue, row);
    } else {
        // The same flag goes to both sides, so the two values are formatted alike and can be
        // compared.
        const bool compact = d.style == Style::changedOnly;
        localContent = conflictLabel(
            SyncConflictDisplay::formatValue(d.field, d.localValue, compact), &ThemeData::bodySmall, row);
        serverContent = conflictLabel(
            SyncConflictDisplay::formatValue(d.field, d.serverValue, compact), &ThemeData::bodySmall, row);
    }
    auto *sides = new QHBoxLayout;
    sides->setSpacing(12);
    sides->addWidget(conflictSide(QStringLiteral("本地"), localContent, row), 1);
    sides->addWidget(conflictSide(QStringLiteral("云端"), serverContent, row), 1);
    column->addLayout(sides);
    return row;
}

QWidget *conflictDividerLine(QWidget *parent)
{
    auto *line = new QWidget(parent);
    line->setFixedHeight(1);
    line->setAutoFillBackground(true);
    TT::follow(line, [line] {
        QPalette palette = line->palette();
        palette.setColor(QPalette::Window, conflictDivider());
        line->setPalette(palette);
    });
    return line;
}

} // namespace

// Opens the dialog and returns its layer at once, without waiting; without a context nothing opens
// and onChosen is not called. The choice arrives through onChosen when the dialog closes.
ModalLayer *SyncConflictDialog::show(QWidget *context, const QList<SyncConflictFieldDiff> &diffs,
    const QString &entityType, const QJsonObject &local, const QJsonObject &server, OnChosen onChosen)
{
    if (!context) {
        return nullptr;
    }
    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("syncConflictBody"));
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *head = new QWidget(body);
    auto *headColumn = new QVBoxLayout(head);
    headColumn->setContentsMargins(20, 0, 20, 8);
    headColumn->setSpacing(4);
    QLabel *title = conflictLabel(
        QStringLiteral("同步冲突"), &ThemeData::titleMedium, head,
        [] { return TT::color(TT::scheme().onSurface); }, 700);
    title->setObjectName(QStringLiteral("conflictTitle"));
    headColumn->addWidget(title);
    QLabel *subtitle = conflictLabel(SyncConflictDisplay::entityLabel(entityType) + QStringLiteral(" · ")
            + SyncConflictDisplay::primaryText(entityType, local, server),
        &ThemeData::titleSmall, head, [] { return TT::color(TT::data().paint.textVariant); });
    subtitle->setObjectName(QStringLiteral("conflictSubtitle"));
    headColumn->addWidget(subtitle);
    column->addWidget(head);

    auto *rows = new QWidget;
    auto *rowColumn = new QVBoxLayout(rows);
    rowColumn->setContentsMargins(20, 0, 20, 0);
    rowColumn->setSpacing(0);
    // The metadata rows follow the record's own fields. The note further down appears only when
    // both lists are empty.
    const QList<SyncConflictFieldDiff> all
        = diffs + SyncConflictDiffUtil::metadataDiffsForDisplay(local, server);
    for (const SyncConflictFieldDiff &d : all) {
        rowColumn->addWidget(conflictRow(d, rows));
        rowColumn->addWidget(conflictDividerLine(rows));
    }
    if (all.isEmpty()) {
        QLabel *none = conflictLabel(
            QStringLiteral("没有可展示的差异（可能只有同步元字段不同）。"), &ThemeData::bodySmall, rows);
        none->setObjectName(QStringLiteral("conflictNoRows"));
        rowColumn->addWidget(none);
    }
    // Only the rows scroll. The title above and the buttons below stay in view however many fields
    // differ.
    column->addWidget(new FitScrollArea(rows, body), 1);

    // Shared by the button handlers and the close callback, which all run after this function has
    // returned. It stays empty until a button is pressed.
    auto chosen = std::make_shared<std::optional<SyncConflictResolveAction>>();
    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 12, 12, 0);
    buttons->setSpacing(4);
    buttons->addStretch(1);
    const struct
    {
        QString text;
        SyncConflictResolveAction action;
        const char *name;
        bool accent;
    } choices[] = {
        { QStringLiteral("稍后"), SyncConflictResolveAction::later, "conflictLater", false },
        { QStringLiteral("保留云端"), SyncConflictResolveAction::keepServer, "conflictKeepServer", true },
        { QStringLiteral("保留本机"), SyncConflictResolveAction::keepLocal, "conflictKeepLocal", true },
    };
    for (const auto &choice : choices) {
        // accent and action are copied out of the array, which is local to this function, because
        // the lambdas outlive it.
        const bool accent = choice.accent;
        auto *button = new TextButton(
            choice.text,
            [accent] { return accent ? TT::color(TT::data().paint.accentText) : conflictDividerInk(); },
            &ThemeData::titleSmall, body);
        button->setObjectName(QString::fromLatin1(choice.name));
        const SyncConflictResolveAction action = choice.action;
        // The action is stored before the layer is dismissed, since the close callback reads it.
        // In the other order the dialog could report no choice.
        QObject::connect(button, &QAbstractButton::clicked, body, [button, chosen, action] {
            *chosen = action;
            ModalLayer::dismissEnclosing(button, QVariant());
        });
        buttons->addWidget(button);
    }
    column->addLayout(buttons);

    DialogOptions options;
    // Cancelling is switched off, so the user answers with one of the three buttons; "稍后" is the
    // one that puts the decision off.
    options.cancelable = false;
    options.dialogWidth = DialogWidth::small;
    // The rows already have their own scroll area; a second one around the whole body would move
    // the title and buttons too.
    options.wrapContentInScrollView = false;
    options.padding = QMargins(0, 20, 0, 8);
    options.minSize = QSizeF(DialogGeometry::kDefaultMaxWidth, 0);
    // The flag passed on closing is ignored, because the stored action alone tells whether and
    // what the user chose.
    options.onClosed = [chosen, onChosen](bool) {
        if (onChosen) {
            onChosen(*chosen);
        }
    };
    return DialogUtil::showCustomDialog(context, body, std::move(options));
}

// Takes the lists and objects by value, because the coroutine is suspended while the dialog is
// open and references to the caller's arguments might not last that long. The context is used only
// before the suspension. An empty result means that no dialog opened or that it closed without a
// choice.
QCoro::Task<std::optional<SyncConflictResolveAction>> SyncConflictDialog::showSyncConflictDialog(
    QWidget *context, QList<SyncConflictFieldDiff> diffs, QString entityType, QJsonObject local,
    QJsonObject server)
{
    if (!context) {
        co_return std::nullopt;
    }
    // Exists only to carry the chosen signal this coroutine awaits. It has no parent, so each way
    // out has to release it.
    auto *waiter = new SyncConflictDialog;
    // Two paths can answer, the close callback and the destruction of the layer; both hold this
    // same callback, so the second has no effect.
    const auto answer = dialogAnswerOnce(waiter, &SyncConflictDialog::chosen);
    ModalLayer *layer = show(context, diffs, entityType, local, server, answer);
    if (!layer) {
        waiter->deleteLater();
        co_return std::nullopt;
    }
    // A dialog that goes away with its window counts as closed without a choice, so the sync run
    // never waits for ever.
    QObject::connect(layer, &QObject::destroyed, waiter, [answer] { answer(std::nullopt); });
    // Waits for the next emission only; one sent before the wait begins would be missed.
    const std::optional<SyncConflictResolveAction> action
        = co_await qCoro(waiter, &SyncConflictDialog::chosen);
    // Deleted through the event loop, so that a signal delivery still under way on the waiter can
    // finish first.
    waiter->deleteLater();
    co_return action;
}

void SyncConflictDialog::install(QWidget *window)
{
    QPointer<QWidget> fixed(window);
    // Remembers that a window was given, since the QPointer alone turns null when it is destroyed.
    // Such a prompter then has no context and does not fall back to the navigator's window.
    const bool hasFixed = window != nullptr;
    const auto context = [fixed, hasFixed]() -> QWidget * {
        if (hasFixed) {
            return fixed.data();
        }
        // Looked up at each call, so install may run before the navigator has a window.
        Navigator *nav = Navigator::root();
        return nav ? nav->window() : nullptr;
    };
    SyncConflictPrompter prompter;
    // A window hidden in the tray cannot be answered: the conflict waits for a later run instead of
    // holding the sync queue until the window is opened again.
    prompter.hasContext = [context] {
        QWidget *window = context();
        return window && window->isVisible();
    };
    // Asks for the context again, because the window may have gone since hasContext was called;
    // the coroutine then returns an empty answer.
    prompter.show = [context](QList<SyncConflictFieldDiff> diffs, QString entityType, QJsonObject local,
                        QJsonObject server) {
        return SyncConflictDialog::showSyncConflictDialog(
            context(), std::move(diffs), std::move(entityType), std::move(local), std::move(server));
    };
    // The prompter is handed over first, so it is in place by the time install runs.
    SyncConflictResolution::setPrompter(std::move(prompter));
    SyncConflictResolution::install();
}

} // namespace tarnwick
