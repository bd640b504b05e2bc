#pragma once

#include <QPlainTextEdit>

namespace tarnwick {

// A multi-line text field of the entry panel: Enter inserts a line break, it grows from its
// smallest to its largest number of lines and then scrolls, and it holds at most `maxLength`
// UTF-16 code units. Longer input is cut at the limit (never inside a surrogate pair, never
// while the input method is still composing) with an error card naming the limit.
class EntryPanelTextField : public QPlainTextEdit
{
    Q_OBJECT
public:
    EntryPanelTextField(int minLines, int maxLines, int maxLength, QWidget *parent = nullptr);

    // Where a cut of `text` to `maxLength` units ends: the limit, or one unit before it when
    // the limit falls between the two halves of a surrogate pair.
    static int cutPosition(const QString &text, int maxLength);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void enforceLimit();
    int heightForLines(int lines) const;
    void updateHeight();

    int m_minLines;
    int m_maxLines;
    int m_maxLength;
    bool m_cutting = false;
};

} // namespace tarnwick
