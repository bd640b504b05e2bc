/*
 * Binds a search field to the shared search text and shows the hits that come back for it. Typing
 * writes the text to searchTextProvider; answers arrive through searchResultListStreamProvider,
 * whose changed signal runs follow(), and that picks the error, loading, empty or list state. The
 * text lives in the provider container and not in this widget, so the constructor reads it back
 * into the field and the destructor empties it. The clear button runs beside this: setClearShown()
 * starts its fade, and the end of the fade settles whether it stays visible.
 */
#include "ui/lists/SearchPage.h"

#include "core/base/Clock.h"
#include "core/lists/SearchResultList.h"
#include "ui/lists/MemoNoteListView.h"
#include "ui/lists/MemoNoteStateStack.h"
#include "ui/shell/IconUtil.h"
#include "ui/toolkit/PageWindowButtons.h"
#include "ui/toolkit/RouteBackButton.h"
#include "ui/toolkit/SmallIconButton.h"
#include "ui/toolkit/ToolkitTheme.h"
#include "ui/toolkit/WindowMoveArea.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVariantAnimation>

namespace tarnwick {

namespace {

// The switch has no default branch, so a compiler that warns about unhandled enum values points
// here when a type is added. A value outside the three cases gets an empty title.
QString sectionTitle(CoreDataType type)
{
    switch (type) {
    case CoreDataType::todo:
        return QStringLiteral("待办");
    case CoreDataType::memo:
        return QStringLiteral("小记");
    case CoreDataType::note:
        return QStringLiteral("笔记");
    }
    return QString();
}

} // namespace

SearchPage::SearchPage(QWidget *parent)
    : QWidget(parent)
    , m_bar(new QWidget(this))
    , m_field(new QLineEdit(m_bar))
    , m_list(new MemoNoteListView(MemoNoteRowDelegate::Options { .showCategory = true, .titleIcons = true }))
    , m_states(new MemoNoteStateStack(m_list))
{
    setObjectName(QStringLiteral("SearchPage"));
    m_bar->setObjectName(QStringLiteral("searchBar"));
    moveWindowFromBar(m_bar);
    m_bar->setFixedHeight(56);

    m_field->setObjectName(QStringLiteral("searchField"));
    m_field->setPlaceholderText(QStringLiteral("搜索待办、小记、笔记"));
    m_field->setFrame(false);
    ToolkitTheme::styleFieldInBox(m_field);
    m_field->setFont(ToolkitTheme::font(ToolkitTheme::data().titleMedium));
    // Set before textChanged is connected below, so taking over the stored text does not write it
    // back to the provider.
    m_field->setText(globalProviderContainer().read(searchTextProvider).value());

    m_clear = new SmallIconButton(
        QIcon(), [] { return QColor(Qt::transparent); },
        [this] {
            // Clearing a field that holds text emits textChanged, which already empties the
            // provider and starts the fade. The write after it empties the provider even when the
            // field was empty and emitted nothing.
            m_field->clear();
            globalProviderContainer().read(searchTextProvider).setText(QString());
        },
        36, m_bar);
    m_clear->setObjectName(QStringLiteral("searchClear"));
    ToolkitTheme::follow(m_clear, [this] {
        m_clear->setIcon(IconUtil::icon(
            QStringLiteral("close"), ToolkitTheme::color(ToolkitTheme::scheme().onSurfaceVariant), 20));
    });
    m_clear->setToolTip(QStringLiteral("清除"));
    m_clearOpacity = new QGraphicsOpacityEffect(m_clear);
    m_clear->setGraphicsEffect(m_clearOpacity);
    m_clearFade = new QVariantAnimation(this);
    m_clearFade->setDuration(300);
    connect(m_clearFade, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_clearOpacity->setOpacity(value.toDouble());
    });
    // Decides by the wanted state when a fade has run to its end: after a fade-out m_clearShown is
    // false and the button is hidden, after a fade-in it stays.
    connect(m_clearFade, &QVariantAnimation::finished, this, [this] { m_clear->setVisible(m_clearShown); });
    // The first state is set without a fade: opacity 1 when text was taken over from the provider,
    // otherwise hidden at 0.
    m_clearShown = !m_field->text().isEmpty();
    m_clear->setVisible(m_clearShown);
    m_clearOpacity->setOpacity(m_clearShown ? 1 : 0);

    auto *bar = new QHBoxLayout(m_bar);
    bar->setContentsMargins(16, 0, 8, 0);
    bar->setSpacing(8);
    bar->addWidget(new RouteBackButton(m_bar));
    bar->addWidget(m_field, 1);
    bar->addWidget(m_clear);
    bar->addWidget(new CenterPageWindowButtons(m_bar));

    m_list->setObjectName(QStringLiteral("Search_MyReorderableListView"));
    m_list->setFooter(MemoNoteListView::makeFooter(m_list));
    m_list->setPadding(QMargins(16, 0, 16, 16));
    // Hits keep the query's order; move requests change nothing.
    m_list->setOnReorder([](int, int) {});
    // Task hits are the task list's rows, with their category, swipe panes and sub-tasks.
    m_list->showSubTasks();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_bar);
    layout->addWidget(m_states, 1);

    connect(m_field, &QLineEdit::textChanged, this, [this](const QString &text) {
        setClearShown(!text.isEmpty());
        globalProviderContainer().read(searchTextProvider).setText(text);
    });
    connect(&globalProviderContainer().read(searchResultListStreamProvider), &StreamStateBase::changed, this, &SearchPage::follow);
    // Run once by hand, since the stream may already hold a value or an error and the signal
    // reports only what comes later.
    follow();
}

SearchPage::~SearchPage()
{
    // The emptied text runs the query again at once; a page going away (with its window, too)
    // no longer shows what comes back.
    disconnect(&globalProviderContainer().read(searchResultListStreamProvider), nullptr, this, nullptr);
    globalProviderContainer().read(searchTextProvider).setText(QString());
}

void SearchPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The field gets the focus 150 ms after the first show; later shows leave the focus where it
    // is.
    if (!m_focused) {
        m_focused = true;
        Clock::instance().schedule(150, m_field, [field = m_field] { field->setFocus(Qt::OtherFocusReason); });
    }
}

void SearchPage::setClearShown(bool shown)
{
    // Each further character calls this with the same value; returning here keeps a running fade
    // from starting over.
    if (shown == m_clearShown) {
        return;
    }
    m_clearShown = shown;
    // Needed in both directions: a fade-out can only be seen while the button is visible, and the
    // finished handler hides it afterwards.
    m_clear->setVisible(true);
    m_clearFade->stop();
    // Starts at the present opacity. When text is deleted while the button is at 0.4 on its way
    // in, it goes from 0.4 down to 0 instead of jumping to 1 first.
    m_clearFade->setStartValue(m_clearOpacity->opacity());
    m_clearFade->setEndValue(shown ? 1.0 : 0.0);
    m_clearFade->start();
}

void SearchPage::follow()
{
    const SearchResultListStream &stream = globalProviderContainer().read(searchResultListStreamProvider);
    // An error is shown even if the stream holds a value as well.
    if (!stream.error().isEmpty()) {
        m_states->showError(QStringLiteral("Error: ") + stream.error());
        return;
    }
    if (!stream.value()) {
        // A new query is running: the last hits stay until it answers.
        if (m_states->state() != QStringLiteral("list") && m_states->state() != QStringLiteral("empty")) {
            // Reached from the other states, such as an error or the time before the first answer,
            // where there are no hits worth keeping on screen.
            m_states->showLoading();
        }
        return;
    }
    QList<MemoNoteSectionModel::Section> sections;
    for (const SearchResultGroup &group : *stream.value()) {
        sections.append({ SearchResultLists::groupKey(group.type), sectionTitle(group.type), group.type, group.todos });
    }
    // Filled for an empty answer too, so the hits of an earlier query do not stay in the model.
    m_list->sectionModel()->setSections(std::move(sections));
    // An empty answer has two meanings: without text the page asks for some, with text it says
    // that nothing was found.
    if (stream.value()->isEmpty()) {
        m_states->showEmpty(globalProviderContainer().read(searchTextProvider).value().isEmpty() ? QStringLiteral("请输入搜索内容")
                                                                          : QStringLiteral("空空如也"));
    } else {
        m_states->showList();
    }
}

} // namespace tarnwick
