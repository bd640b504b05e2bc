/*
 * Connects a title field and a rich-text editor to one followed field each, and decides which
 * widget signals count as edits. A new item id loads both fields afresh, while the same id only
 * hands the row to the followers, which decide whether the widget must change. User edits go the
 * other way, through the two change handlers into the followers' saves. A flag marks programmatic
 * changes and the last encoded document filters out signals that changed nothing, so both must be
 * kept up to date wherever the document is touched.
 */
#include "ui/detail/DetailEditorState.h"

#include "core/base/LogUtil.h"
#include "core/detail/DeltaCodec.h"
#include "core/detail/DetailFieldSaver.h"
#include "core/detail/DetailTextLimits.h"
#include "core/tasks/CoreDataService.h"
#include "core/toolkit/ToastUtil.h"
#include "ui/detail/DetailFieldFollower.h"
#include "ui/detail/DetailTitleEdit.h"
#include "ui/detail/RichTextEdit.h"
#include "ui/detail/RichTextFormatting.h"

#include <QScrollBar>
#include <QTextDocument>

namespace tarnwick {

namespace {
// Stores the document made of legacy text in place of the text, unless the row changed meanwhile
// or the user may not write it: a row that is only read stays as it is, without a warning.
QCoro::Task<int> storeConverted(Todo stored, QString legacy, QString json)
{
    // Compared with the row as stored when the save runs: if an edit or a sync replaced the legacy
    // text since the page loaded, converting would overwrite the newer content.
    if (stored.content != legacy) {
        co_return 0;
    }
    CoreDataService &service = CoreDataService::instance();
    const bool allowed = co_await service.canCurrentUserWriteTodo(stored);
    if (!allowed) {
        co_return 0;
    }
    stored.content = json;
    QCoro::Task<int> writing = service.update(std::move(stored));
    co_return co_await writing;
}
} // namespace

// The content follower compares in normalised form, so a stored document that differs only in
// spelling does not reload the editor and disturb the caret. The change signal is taken from the
// document the editor holds now, so later content has to be loaded into that same document.
DetailEditorState::DetailEditorState(DetailTitleEdit *title, RichTextEdit *content, bool noteStyles, QObject *parent)
    : QObject(parent)
    , m_title(title)
    , m_content(content)
    , m_titleFollower(new DetailFieldFollower(DetailFieldFollower::plainText(title, &Todo::title), this))
    , m_contentFollower(new DetailFieldFollower(
          { .editor = content,
              .read = [](const Todo &row) { return row.content; },
              .write = [](Todo &row, const QString &value) { row.content = value; },
              .shown = [this] { return m_lastSeen; },
              .shows = [this](const QString &stored) { return !m_content || DeltaCodec::normalize(stored) == m_lastSeen; },
              .takeIn = [this](const QString &stored) { replaceContent(stored, true); } },
          this))
{
    content->setNoteStyles(noteStyles);
    connect(title, &DetailTitleEdit::edited, this, &DetailEditorState::handleTitleChanged);
    connect(content->document(), &QTextDocument::contentsChanged, this, &DetailEditorState::contentChanged);
    connect(content, &RichTextEdit::focusGained, this, [this] { setEditing(true); });
}

void DetailEditorState::setEditing(bool editing)
{
    if (m_editing != editing) {
        m_editing = editing;
        Q_EMIT editingChanged(editing);
    }
}

void DetailEditorState::show(const TodoWithCategory &item)
{
    // After leave() the id is empty, so even the item shown before takes the loading path here.
    if (item.todo.todoIndexId != m_id) {
        load(item);
        return;
    }
    m_titleFollower->delivered(item.todo);
    m_contentFollower->delivered(item.todo);
}

void DetailEditorState::leave()
{
    m_id.clear();
}

void DetailEditorState::load(const TodoWithCategory &item)
{
    m_id = item.todo.todoIndexId;
    m_titleFollower->load(item.todo);
    m_contentFollower->load(item.todo);
    if (m_title) {
        m_applying = true;
        m_title->setTextKeepingCaret(item.todo.title, 0);
        m_applying = false;
    }
    // The followers keep the legacy text as the stored value; when the converted row is delivered,
    // its normalised form is compared with the encoded document, so the conversion need not reload
    // the editor.
    if (replaceContent(item.todo.content, false)) {
        convertLegacy(item.todo.content);
    }
}

void DetailEditorState::convertLegacy(const QString &legacy)
{
    // Id and document are copied now, because another item or a keystroke may change the members
    // before the queued call runs.
    const QString id = m_id;
    const QString json = m_lastSeen;
    // Queued behind the page's first drawing, which shows the text without waiting for a write.
    QMetaObject::invokeMethod(
        this,
        [id, legacy, json] {
            DetailFieldSaver::instance().save(id, {}, {},
                [legacy, json](Todo stored, Todo) { return storeConverted(std::move(stored), legacy, json); });
        },
        Qt::QueuedConnection);
}

// Loads in place, under the applying flag, and records the encoded result. With keepCaret the
// selection survives as far as the new text reaches; otherwise the caret goes to the start.
bool DetailEditorState::replaceContent(const QString &content, bool keepCaret)
{
    if (!m_content) {
        return false;
    }
    QTextCursor before = m_content->textCursor();
    const int anchor = before.anchor();
    const int position = before.position();
    const int scroll = m_content->verticalScrollBar()->value();
    m_applying = true;
    QTextDocument *document = m_content->document();
    const DeltaCodec::LoadResult result = DeltaCodec::load(*document, content);
    if (result.legacy && !content.isEmpty()) {
        LogUtil::d(QStringLiteral("解析富文本失败，使用纯文本模式: ") + result.error);
    }
    RichTextFormatting::applyLooks(document);
    // Without this, undo could bring back the text from before the load, perhaps that of another
    // item.
    document->clearUndoRedoStacks();
    // Encoded from the document after the looks are applied, not copied from the input, because
    // contentChanged() compares against this same encoding.
    m_lastSeen = DeltaCodec::encode(*document);
    QTextCursor caret(document);
    if (keepCaret) {
        // characterCount() includes the final paragraph separator: for "abc" it is 4, so the last
        // valid position is 3 and an old caret at 10 is put there.
        const int last = document->characterCount() - 1;
        caret.setPosition(std::clamp(anchor, 0, last));
        caret.setPosition(std::clamp(position, 0, last), QTextCursor::KeepAnchor);
    }
    m_content->setTextCursor(caret);
    m_content->verticalScrollBar()->setValue(scroll);
    m_applying = false;
    return result.legacy && !content.isEmpty();
}

void DetailEditorState::contentChanged()
{
    if (m_applying || !m_content || m_id.isEmpty()) {
        return;
    }
    QTextDocument *document = m_content->document();
    const QString json = DeltaCodec::encode(*document);
    // The signal also comes for changes that leave the stored form as it was; those end here
    // without a save.
    if (json == m_lastSeen) {
        return;
    }
    m_lastSeen = json;
    // Only a warning: the long content is still passed on to be saved below.
    if (DeltaCodec::editorLength(*document) >= DetailTextLimits::kContentWarningLength) {
        ToastUtil::showError(QStringLiteral("内容不能超过10000个字符，超过后可能导致同步失败"));
    }
    m_contentFollower->edited(json);
}

void DetailEditorState::handleTitleChanged(const QString &text)
{
    if (m_applying || m_id.isEmpty()) {
        return;
    }
    LogUtil::d(QStringLiteral("title onChanged: ") + text);
    QString title = text;
    if (text.size() > DetailTextLimits::kTitleMaxLength) {
        title = DetailTextLimits::cut(text, DetailTextLimits::kTitleMaxLength);
        // Putting the cut text back may signal another edit; the flag makes that nested call
        // return at once, so the title is saved once, below.
        m_applying = true;
        m_title->setTextKeepingCaret(title, -1);
        m_applying = false;
        ToastUtil::showError(QStringLiteral("标题不能超过250个字符"));
        // What the field shows is what is stored: the cut title is saved at once.
    }
    m_titleFollower->edited(title);
}

} // namespace tarnwick
