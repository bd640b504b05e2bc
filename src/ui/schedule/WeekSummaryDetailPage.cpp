/*
 * Lets the user edit one week's summary as rich text and stores it whenever its encoded content
 * changes, without a save button. The stream's state goes through follow() to applySummary(),
 * which either loads the document or only updates what surrounds it; the user's edits go the other
 * way, through documentChanged() to save(). Saved text can come back by the stream, so m_applied,
 * m_lastJson, m_sent, m_loaded and m_applying serve to tell such echoes and the page's own loading
 * from real edits. Deleting runs from confirmDelete() to deleteShown(), which closes the page on
 * success.
 */
#include "ui/schedule/WeekSummaryDetailPage.h"

#include "core/base/LogUtil.h"
#include "core/base/ProviderContainer.h"
#include "core/calendar/MyTimeUtil.h"
#include "core/detail/DeltaCodec.h"
#include "core/schedule/SummaryOperations.h"
#include "core/schedule/WeekSummaryRange.h"
#include "core/schedule/WeekSummaryStream.h"
#include "core/toolkit/ToastUtil.h"
#include "ui/detail/DetailImageActions.h"
#include "ui/detail/QuillToolbarWidget.h"
#include "ui/detail/RichTextEdit.h"
#include "ui/detail/RichTextFormatting.h"
#include "ui/lists/SidePageTitleBar.h"
#include "ui/shell/IconUtil.h"
#include "ui/shell/Responsive.h"
#include "ui/toolkit/DialogUtil.h"
#include "ui/toolkit/LoadingWidget.h"
#include "ui/toolkit/MyAnimatedVisibility.h"
#include "ui/toolkit/MyErrorWidget.h"
#include "ui/toolkit/PageUtil.h"
#include "ui/toolkit/SmallIconButton.h"
#include "ui/toolkit/ToolkitTheme.h"

#include <QBoxLayout>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QStackedLayout>
#include <QTextDocument>

#include <exception>

namespace tarnwick {

namespace {

// A press anywhere in the editor's box gives the editor the focus.
class WeekSummaryEditorBox : public QFrame
{
public:
    WeekSummaryEditorBox(RichTextEdit *editor, QWidget *parent)
        : QFrame(parent)
        , m_editor(editor)
    {
        setCursor(Qt::IBeamCursor);
    }

protected:
    // The press reached the box and not the text, so there is no character to aim at and the
    // cursor goes to the end.
    void mousePressEvent(QMouseEvent *event) override
    {
        QFrame::mousePressEvent(event);
        if (m_editor) {
            m_editor->setFocus(Qt::MouseFocusReason);
            m_editor->moveCursor(QTextCursor::End);
        }
    }

private:
    QPointer<RichTextEdit> m_editor;
};

QString summaryErrorText(const std::exception &e)
{
    return QString::fromUtf8(e.what());
}

} // namespace

// The range includes both ends, hence six days and not seven: 29 December gives "12月29日 - 1月4日".
// The year is left out.
QString WeekSummaryDetailPage::weekRangeText(const QDate &firstDay)
{
    const QDate last = firstDay.addDays(6);
    return QStringLiteral("%1月%2日 - %3月%4日")
        .arg(firstDay.month())
        .arg(firstDay.day())
        .arg(last.month())
        .arg(last.day());
}

// The start is normalized once here; the stream, the saves and the removal all use m_weekStart, so
// they address the same week.
WeekSummaryDetailPage::WeekSummaryDetailPage(const QDateTime &weekStart, QWidget *parent)
    : QWidget(parent)
    , m_weekStart(WeekSummaryRange::normalizedStart(weekStart))
{
    setObjectName(QStringLiteral("WeekSummaryDetailPage"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Back arrow on small windows, where the page is a pushed route; close control on wider ones.
    auto *bar = new SidePageTitleBar(QStringLiteral("周总结"), this);
    bar->titleLabel()->setObjectName(QStringLiteral("week_summary_title"));
    m_delete = new SmallIconButton(
        QIcon(), [] { return QColor(Qt::transparent); }, [this] { confirmDelete(); }, 36, bar);
    m_delete->setObjectName(QStringLiteral("week_summary_delete"));
    m_delete->setToolTip(QStringLiteral("删除周总结"));
    m_delete->hide();
    auto *barLine = static_cast<QHBoxLayout *>(bar->layout());
    barLine->insertWidget(barLine->count() - 1, m_delete);
    column->addWidget(bar);

    auto *stackHost = new QWidget(this);
    m_stack = new QStackedLayout(stackHost);
    m_loading = new LoadingWidget(0, 24, stackHost);
    m_errorBox = new QWidget(stackHost);
    m_errorBox->setObjectName(QStringLiteral("week_summary_error"));
    new QVBoxLayout(m_errorBox);

    auto *scroll = new QScrollArea(stackHost);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    m_content = scroll;
    auto *body = new QWidget(scroll);
    body->setObjectName(QStringLiteral("week_summary_body"));
    auto *bodyColumn = new QVBoxLayout(body);
    bodyColumn->setContentsMargins(16, 8, 16, 0);
    bodyColumn->setSpacing(12);

    auto *hint = new QFrame(body);
    hint->setObjectName(QStringLiteral("week_summary_hint"));
    auto *hintLine = new QHBoxLayout(hint);
    hintLine->setContentsMargins(12, 10, 12, 10);
    hintLine->setSpacing(8);
    auto *hintIcon = new QLabel(hint);
    hintIcon->setFixedSize(20, 20);
    auto *hintText = ToolkitTheme::label(
        QStringLiteral("记录本周的收获、感悟 (") + weekRangeText(m_weekStart.date()) + QLatin1Char(')'),
        &ThemeData::bodyMedium, [] { return ToolkitTheme::color(ToolkitTheme::data().paint.textVariant); },
        hint);
    hintText->setObjectName(QStringLiteral("week_summary_hint_text"));
    hintLine->addWidget(hintIcon, 0, Qt::AlignTop);
    hintLine->addWidget(hintText, 1);
    bodyColumn->addWidget(hint);

    // Made without a parent because the box takes the editor in its constructor; the box's layout
    // then gives it its parent.
    m_editor = new RichTextEdit;
    m_editor->setObjectName(QStringLiteral("week_summary_editor"));
    m_editor->setPlaceholderText(QStringLiteral("请输入本周总结..."));
    m_editor->setFocusPolicy(Qt::ClickFocus);
    auto *editorBox = new WeekSummaryEditorBox(m_editor, body);
    editorBox->setObjectName(QStringLiteral("week_summary_editor_box"));
    editorBox->setMinimumHeight(400);
    auto *editorColumn = new QVBoxLayout(editorBox);
    editorColumn->setContentsMargins(16, 16, 16, 16);
    editorColumn->addWidget(m_editor);
    editorColumn->addStretch(1);
    m_editor->setParent(editorBox);
    bodyColumn->addWidget(editorBox);
    bodyColumn->addSpacing(200);
    bodyColumn->addStretch(1);
    scroll->setWidget(body);

    m_stack->addWidget(m_loading);
    m_stack->addWidget(m_errorBox);
    m_stack->addWidget(m_content);
    column->addWidget(stackHost, 1);

    m_toolbar = new QuillToolbarWidget(
        m_editor, [this] { insertImages(); }, [this] { setToolbarShown(false); });
    m_toolbarBox = new MyAnimatedVisibility(m_toolbar, false, 300, this);
    column->addWidget(m_toolbarBox);

    auto *bottom = new QWidget;
    bottom->setObjectName(QStringLiteral("week_summary_bottom"));
    auto *bottomLine = new QHBoxLayout(bottom);
    bottomLine->setContentsMargins(16, 8, 16, 8);
    const auto captionColour = [] { return ToolkitTheme::color(ToolkitTheme::data().paint.textVariant); };
    m_created = ToolkitTheme::label(QString(), &ThemeData::bodySmall, captionColour, bottom);
    m_created->setObjectName(QStringLiteral("week_summary_created"));
    m_created->setWordWrap(false);
    m_count = ToolkitTheme::label(QString(), &ThemeData::bodySmall, captionColour, bottom);
    m_count->setObjectName(QStringLiteral("week_summary_count"));
    m_count->setWordWrap(false);
    bottomLine->addWidget(m_created);
    bottomLine->addStretch(1);
    bottomLine->addWidget(m_count);
    m_bottomBox = new MyAnimatedVisibility(bottom, true, 300, this);
    column->addWidget(m_bottomBox);

    ToolkitTheme::follow(this, [this, hint, hintIcon, editorBox, body, scroll] {
        const ThemeData &theme = ToolkitTheme::data();
        m_delete->setIcon(
            IconUtil::icon(QStringLiteral("delete"), ToolkitTheme::color(theme.paint.errorText), 20));
        m_delete->setIconSize(QSize(20, 20));
        hintIcon->setPixmap(IconUtil::pixmap(QStringLiteral("bulb"),
            ToolkitTheme::color(theme.paint.accentIcon), 20, hintIcon->devicePixelRatioF()));
        hint->setStyleSheet(QStringLiteral("#week_summary_hint { background: %1; border-radius: 10px; }")
                                .arg(ToolkitTheme::color(theme.scheme.primary, 0.08).name(QColor::HexArgb)));
        // The id selector keeps the border and radius on the box itself; a bare rule would pass to
        // its child widgets as well.
        editorBox->setStyleSheet(
            QStringLiteral("#week_summary_editor_box { border: 1px solid %1; border-radius: 12px; }")
                .arg(ToolkitTheme::color(theme.scheme.outlineVariant).name(QColor::HexArgb)));
        QPalette surface = body->palette();
        surface.setColor(QPalette::Window, ToolkitTheme::color(theme.scheme.surface));
        body->setPalette(surface);
        scroll->viewport()->setPalette(surface);
        QFont text = ToolkitTheme::font(theme.bodyLarge);
        m_editor->document()->setDefaultFont(text);
    });

    connect(
        m_editor->document(), &QTextDocument::contentsChanged, this, &WeekSummaryDetailPage::documentChanged);
    connect(m_editor, &RichTextEdit::focusGained, this, [this] { setToolbarShown(true); });

    m_stream
        = std::make_unique<WeekSummaryStream>(m_weekStart, globalProviderContainer().read(userInfoProvider));
    connect(m_stream.get(), &StreamStateBase::changed, this, &WeekSummaryDetailPage::follow);
    // Takes up the state the stream already has, as a change signalled before the connection would
    // be missed.
    follow();
}

WeekSummaryDetailPage::~WeekSummaryDetailPage()
{
    // The document goes with the editor: nothing may take its last change for the user's.
    disconnect(m_editor->document(), nullptr, this, nullptr);
}

void WeekSummaryDetailPage::follow()
{
    // A value wins over an error, so a failure that leaves the value in place does not take the
    // text from the user.
    if (m_stream->value()) {
        m_stack->setCurrentWidget(m_content);
        applySummary(*m_stream->value());
        return;
    }
    if (!m_stream->error().isEmpty()) {
        // A failed run shows the failure; the editor keeps its document for the next value.
        delete m_error;
        m_error = new MyErrorWidget(QStringLiteral("加载失败\n") + m_stream->error(), 0, 100, m_errorBox);
        m_errorBox->layout()->addWidget(m_error);
        m_stack->setCurrentWidget(m_errorBox);
        return;
    }
    // Once something has loaded, a stream with neither value nor error leaves the current page in
    // view instead of going back to the loading page.
    if (!m_loaded) {
        m_stack->setCurrentWidget(m_loading);
    }
}

void WeekSummaryDetailPage::applySummary(const std::optional<Summary> &value)
{
    // Same means both missing, or both stored with equal ids. None after none, or a new version of
    // the summary already open, leaves the document alone; only a summary that appears, vanishes
    // or has another id can replace it.
    const bool sameSummary
        = m_loaded && value.has_value() == m_applied.has_value() && (!value || value->id == m_applied->id);
    // The page's own first save coming back as a stored summary: the document in the editor is
    // newer than (or equal to) it, and the user may still be typing.
    const bool ownSave = m_loaded && value && m_sent.contains(value->content);
    // m_sent keeps every version handed to save() since the last load, not just the newest. With
    // "a" and then "ab" typed, the stored "a" may arrive while the editor shows "ab"; it is found
    // in the set and the editor keeps "ab".
    if (sameSummary || ownSave) {
        // Still recorded, so that the delete button, the creation time and the next comparison go
        // by the stored summary and its id.
        m_applied = value;
        refreshChrome();
        return;
    }
    m_applied = value;
    m_loaded = true;
    // Loading and restyling change the document and fire contentsChanged; without the flag
    // documentChanged() could save the loaded text as an edit.
    m_applying = true;
    QTextDocument *document = m_editor->document();
    const QString content = value ? value->content : QString();
    const DeltaCodec::LoadResult result = DeltaCodec::load(*document, content);
    if (result.legacy && !content.isEmpty()) {
        LogUtil::w(QStringLiteral("解析富文本失败，使用纯文本模式: ") + result.error);
    }
    RichTextFormatting::applyLooks(document);
    // Undo must not step back past the loaded text into the document shown before.
    document->clearUndoRedoStacks();
    m_editor->moveCursor(QTextCursor::Start);
    // The baseline is the document encoded again, not `content`, because documentChanged()
    // compares encodings and the stored string may be written differently for the same text.
    m_lastJson = DeltaCodec::encode(*document);
    // Versions sent before this load belong to a replaced document; left in the set, they could
    // make a later summary with that text pass for the page's own save.
    m_sent.clear();
    m_applying = false;
    refreshChrome();
}

void WeekSummaryDetailPage::documentChanged()
{
    if (m_applying || !m_loaded) {
        return;
    }
    const QString json = DeltaCodec::encode(*m_editor->document());
    // contentsChanged can also fire for changes that do not alter the encoded text; these must not
    // cause a save.
    if (m_lastJson && *m_lastJson == json) {
        return;
    }
    m_lastJson = json;
    // Recorded before save() starts: the task runs at once, and the stream may report the stored
    // text before it finishes.
    m_sent.insert(json);
    save(json);
    refreshChrome();
}

// Takes the text by value so that it lives in the coroutine after documentChanged() returns, which
// does not wait for it. Nothing after the co_await uses the page, which may therefore be closed
// during a save. A failure is only logged; the text stays in the editor, and the next edit sends
// the full document again.
QCoro::Task<void> WeekSummaryDetailPage::save(QString json)
{
    SummaryOperations &ops = globalProviderContainer().read(summaryOperationsProvider);
    QCoro::Task<Summary> saving = ops.createOrUpdateWeekSummary(m_weekStart, std::move(json));
    try {
        co_await saving;
    } catch (const std::exception &e) {
        LogUtil::e(QStringLiteral("保存周总结失败: ") + summaryErrorText(e));
    }
}

void WeekSummaryDetailPage::refreshChrome()
{
    m_delete->setVisible(m_applied.has_value());
    // A time below 1 counts as unset and leaves the caption empty.
    const bool created = m_applied && m_applied->generateTime >= 1;
    m_created->setText(created
            ? QStringLiteral("创建于·") + MyTimeUtil::coreDataGeneratedTimestamp2Str(m_applied->generateTime)
            : QString());
    m_count->setText(QStringLiteral("共%1字").arg(characterCount()));
}

// Counts UTF-16 units after trimming both ends: "  你好 " gives 2, while a character outside the
// basic plane, such as most emoji, counts twice.
int WeekSummaryDetailPage::characterCount() const
{
    return static_cast<int>(DeltaCodec::plainText(*m_editor->document()).trimmed().size());
}

void WeekSummaryDetailPage::setToolbarShown(bool shown)
{
    m_toolbarShown = shown;
    m_toolbarBox->setShown(shown);
    m_bottomBox->setShown(!shown);
}

void WeekSummaryDetailPage::insertImages()
{
    DetailImageActions::pickAndInsert(this, m_editor);
}

void WeekSummaryDetailPage::confirmDelete()
{
    if (!m_applied) {
        return;
    }
    QPointer<WeekSummaryDetailPage> guard(this);
    // A copy, so the summary the user was asked about is the one removed, even if the stream
    // changes m_applied while the dialog is open.
    const Summary shown = *m_applied;
    SimpleDialogOptions options;
    options.okText = QStringLiteral("删除");
    options.cancelText = QStringLiteral("取消");
    options.isDangerous = true;
    options.subContent = weekRangeText(m_weekStart.date());
    options.onOk = [guard, shown] {
        if (guard) {
            guard->deleteShown(shown);
        }
    };
    DialogUtil::showSimpleDialog(this, QStringLiteral("确定要删除这个周总结吗？删除后不可恢复！"),
        QStringLiteral("删除周总结"), options);
}

QCoro::Task<void> WeekSummaryDetailPage::deleteShown(Summary summary)
{
    // The page may be gone when the removal ends, so it is checked again before closing; the
    // toasts do not need it. After a failure the page stays open with its text.
    QPointer<WeekSummaryDetailPage> guard(this);
    SummaryOperations &ops = globalProviderContainer().read(summaryOperationsProvider);
    QCoro::Task<void> removing = ops.remove(m_weekStart, std::move(summary));
    try {
        co_await removing;
    } catch (const std::exception &e) {
        LogUtil::e(QStringLiteral("删除周总结失败: ") + summaryErrorText(e));
        ToastUtil::showError(QStringLiteral("删除失败：") + summaryErrorText(e));
        co_return;
    }
    ToastUtil::showSuccess(QStringLiteral("周总结已删除"));
    if (guard) {
        PageUtil::closePage(guard);
    }
}

} // namespace tarnwick
