/*
 * Offers tags for the "#" word at the caret and writes the chosen one into the text. Each analysis
 * of the text runs loadData(), which records the word's range and starts a search; the answer goes
 * into the shared suggestions notifier, whose change makes rebuild() replace the chips. A tap
 * calls insert(), which relies on the range last recorded. loadData() also raises a generation
 * number, by which an answer to an earlier search is recognised and dropped.
 */
#include "ui/entry/TagsWrapWidget.h"

#include "core/base/LogUtil.h"
#include "core/categories/TagService.h"
#include "ui/entry/MyTextEditingController.h"
#include "ui/entry/TagPathSubItem.h"
#include "ui/entry/TagWrapLayout.h"
#include "ui/toolkit/HarmonyRectangleBorder.h"
#include "ui/toolkit/ToolkitTheme.h"

#include <QAbstractButton>
#include <QPlainTextEdit>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include <exception>

namespace tarnwick {

namespace {
using TT = ToolkitTheme;

// One suggested tag.
class SuggestionChip : public QAbstractButton
{
public:
    SuggestionChip(Tag tag, QWidget *parent)
        : QAbstractButton(parent)
        , m_tag(std::move(tag))
    {
        setObjectName(QStringLiteral("tagSuggestion"));
        setText(m_tag.title);
        setCursor(Qt::PointingHandCursor);
        // A tap leaves the keyboard focus where it is, so typing can go on.
        setFocusPolicy(Qt::NoFocus);
    }
    QSize sizeHint() const override { return TagPathSubItem::chipSize(m_tag.title); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        TagPathSubItem::paintChip(painter, rect(), m_tag, false);
    }

private:
    Tag m_tag;
};

// Taken by value, the arguments live in the coroutine until the query answers, which can be after
// loadData() has returned.
QCoro::Task<void> search(QPointer<TagsWrapWidget> strip, QString word, quint64 generation,
    std::function<bool(quint64)> current, std::function<void(const QList<Tag> &)> apply)
{
    QList<Tag> tags;
    try {
        tags = co_await TagService::instance().queryTagListWithSearchText(word);
    } catch (const std::exception &e) {
        // The suggestions shown stay.
        LogUtil::w(QStringLiteral("searching tags failed: ") + QString::fromUtf8(e.what()));
        co_return;
    }
    // Only the answer for the word typed last counts.
    if (strip && current(generation)) {
        apply(tags);
    }
}
} // namespace

TagsWrapWidget::TagsWrapWidget(
    MyTextEditingController *controller, Suggestions *suggestions, OnInserted onInserted, QWidget *parent)
    : QWidget(parent)
    , m_controller(controller)
    , m_suggestions(suggestions)
    , m_onInserted(std::move(onInserted))
{
    setObjectName(QStringLiteral("tagsWrap"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(8, 8, 8, 8);
    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    m_scroll->viewport()->setAutoFillBackground(false);
    m_chips = new QWidget;
    m_chips->setAutoFillBackground(false);
    m_wrap = new TagWrapLayout(8, m_chips);
    m_wrap->setContentsMargins(8, 8, 8, 8);
    m_scroll->setWidget(m_chips);
    outer->addWidget(m_scroll);
    connect(controller, &MyTextEditingController::analysed, this, [this] { loadData(); });
    connect(suggestions, &NotifierBase::changed, this, [this] { rebuild(); });
    rebuild();
}

int TagsWrapWidget::getStartIndex(const QString &text, int cursor)
{
    // The scan starts left of the cursor, so a "#" right after it does not count. For "buy #mi"
    // and cursor 7 it passes "i" and "m" and returns 4; for "#mi now" and cursor 7 the blank at 3
    // ends it with -1.
    for (int i = std::min(cursor, static_cast<int>(text.size())) - 1; i >= 0; --i) {
        if (text.at(i) == u' ') {
            return -1;
        }
        if (text.at(i) == u'#') {
            return i;
        }
    }
    return -1;
}

int TagsWrapWidget::getEndIndex(const QString &text, int cursor)
{
    const qsizetype at = text.indexOf(u' ', std::max(0, cursor));
    return at < 0 ? static_cast<int>(text.size()) : static_cast<int>(at);
}

void TagsWrapWidget::loadData()
{
    if (!m_controller || !m_suggestions) {
        return;
    }
    const QString text = m_controller->text();
    // The anchor is the caret's position while nothing is selected. Without a field 0 is used,
    // which finds no "#".
    const int base = m_controller->field() ? m_controller->field()->textCursor().anchor() : 0;
    const int hash = getStartIndex(text, base);
    // Raised before the test for a "#", so that leaving the word also outdates a search still
    // running, which would otherwise fill the emptied strip again.
    const quint64 generation = ++m_generation;
    if (hash < 0) {
        m_suggestions->set({});
        return;
    }
    // The range is half open and leaves out the "#": "buy #mi" with the caret at 7 gives 5 to 7
    // and the word "mi".
    m_start = hash + 1;
    m_end = std::max(m_start, getEndIndex(text, base));
    const QString word = text.mid(m_start, m_end - m_start);
    QPointer<TagsWrapWidget> self(this);
    search(
        self, word, generation, [self](quint64 g) { return self && g == self->m_generation; },
        [self](const QList<Tag> &tags) {
            if (self && self->m_suggestions) {
                self->m_suggestions->set(tags);
            }
        });
}

void TagsWrapWidget::insert(const Tag &tag)
{
    if (!m_controller) {
        return;
    }
    QString text = m_controller->text();
    // The text may have become shorter since the range was recorded, so both ends are clamped, and
    // the end cannot fall before the start.
    const int start = std::clamp(m_start, 0, static_cast<int>(text.size()));
    const int end = std::clamp(m_end, start, static_cast<int>(text.size()));
    text.replace(start, end - start, tag.title + u' ');
    // Choosing "milk" for "buy #mi" gives "buy #milk " with the caret at 5 + 4 + 1 = 10. The blank
    // is then left of the caret, so getStartIndex() finds no word there.
    m_controller->setValue(text, start + static_cast<int>(tag.title.size()) + 1);
    if (m_onInserted) {
        m_onInserted(m_controller->text());
    }
}

void TagsWrapWidget::rebuild()
{
    // A chip may be the one whose tap led here: it goes after its signal has returned.
    while (QLayoutItem *item = m_wrap->takeAt(0)) {
        if (QWidget *chip = item->widget()) {
            chip->hide();
            chip->deleteLater();
        }
        delete item;
    }
    const QList<Tag> tags = m_suggestions ? m_suggestions->value() : QList<Tag> {};
    for (const Tag &tag : tags) {
        auto *chip = new SuggestionChip(tag, m_chips);
        connect(chip, &QAbstractButton::clicked, this, [this, tag] { insert(tag); });
        m_wrap->addWidget(chip);
    }
    m_chips->updateGeometry();
    setVisible(!tags.isEmpty());
}

void TagsWrapWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The 8 on each side matches the outer layout's margins, so the surface lies right behind the
    // scroll area.
    HarmonyRectangleBorder(12).paint(painter, QRectF(rect()).adjusted(8, 8, -8, -8), TT::color(TT::scheme().surface));
}

} // namespace tarnwick
