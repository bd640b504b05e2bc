#pragma once

#include "core/base/Notifier.h"
#include "core/model/Tag.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QScrollArea;

namespace tarnwick {

class MyTextEditingController;
class TagWrapLayout;

// The tag suggestion strip of the entry panel: while a "#" word is typed in the title, it offers
// the tags whose titles contain the word (every tag for a bare "#"); a tap completes the word
// with the tag's title and a blank. Shown only while it has suggestions.
class TagsWrapWidget : public QWidget
{
    Q_OBJECT
public:
    using Suggestions = Notifier<QList<Tag>>;
    using OnInserted = std::function<void(const QString &text)>;

    // `suggestions` is the panel's holder, which the strip fills.
    TagsWrapWidget(MyTextEditingController *controller, Suggestions *suggestions, OnInserted onInserted,
        QWidget *parent = nullptr);

    // The "#" before the cursor with no ASCII blank in between, or -1.
    static int getStartIndex(const QString &text, int cursor);
    // The first ASCII blank from the cursor on, or the text's length.
    static int getEndIndex(const QString &text, int cursor);

    // Finds the "#" word at the caret and fills the suggestions for it, or empties them.
    void loadData();
    // Completes the word last found with `tag`'s title, as a tap on its chip does.
    void insert(const Tag &tag);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void rebuild();

    QPointer<MyTextEditingController> m_controller;
    QPointer<Suggestions> m_suggestions;
    OnInserted m_onInserted;
    int m_start = 0;
    int m_end = 0;
    quint64 m_generation = 0;
    QScrollArea *m_scroll;
    QWidget *m_chips;
    TagWrapLayout *m_wrap;
};

} // namespace tarnwick
