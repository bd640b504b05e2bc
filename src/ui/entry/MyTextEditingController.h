#pragma once

#include "core/timeparse/TitleAnalysis.h"
#include "core/timeparse/TitleSpan.h"

#include <QObject>
#include <QPlainTextEdit>
#include <QPointer>
#include <QStringList>

#include <functional>

namespace tarnwick {

class ProviderContainer;
class TitleFieldHighlighter;

// Drives the entry panel's title field: on every change of its text or caret it collects the
// "#" tags (handed to the panel), and in task mode, unless the date and time were chosen by
// hand, recognises the time and reminder phrases and applies them to the pending entry after
// the current frame; in memo and note mode it clears the entry's scheduling fields. It colours
// what it found and gives the title to save without those parts.
class MyTextEditingController : public QObject
{
    Q_OBJECT
public:
    using TagCallback = std::function<void(const QStringList &tags)>;

    // The field's text is its value; the controller watches it and colours it. Creating the
    // controller runs no analysis (tags are coloured from the first drawing on).
    MyTextEditingController(QPlainTextEdit *field, TagCallback onTags, ProviderContainer &container,
        QObject *parent = nullptr);

    QPlainTextEdit *field() const { return m_field; }
    QString text() const;
    int cursorPosition() const;

    // Replaces the text, puts a collapsed caret at `cursor` and analyses the title.
    void setValue(const QString &text, int cursor);
    // Sets the value to itself: analyses the unchanged title again.
    void refresh();

    // The title to save: tags and recognised phrases cut out, blanks collapsed and trimmed.
    QString textWithoutLabels() const;
    const TitleAnalysis &lastAnalysis() const { return m_last; }
    // The pieces the field draws, coloured by kind; joined they are the text.
    QList<TitleSpan> spans() const;

Q_SIGNALS:
    // An analysis ran (its results are in lastAnalysis).
    void analysed();

private:
    void analyse();

    QPointer<QPlainTextEdit> m_field;
    TagCallback m_onTags;
    ProviderContainer &m_container;
    TitleFieldHighlighter *m_highlighter;
    TitleAnalysis m_last;
    bool m_analysing = false;
};

} // namespace tarnwick
