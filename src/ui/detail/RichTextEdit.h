#pragma once

#include <QSet>
#include <QTextEdit>

namespace tarnwick {

// The rich-text editor of the detail pages. It grows with its document (the page scrolls, not
// the editor), shows a placeholder while empty, pastes plain text only (pasted rich text would
// bring formatting the stored format cannot hold), loads pictures of image embeds in the
// background under the address rule, opens a link on Ctrl+click under the same rule, and
// toggles a check-list line when its box is clicked. Backspace at the start of a list or indented
// line, Enter on an empty list line, Tab and Shift+Tab change the line's attributes instead of
// the editor's own lists and indents. Quotes get a bar at their left and code
// blocks a rounded box, each run of such lines as one.
class RichTextEdit : public QTextEdit
{
    Q_OBJECT
public:
    explicit RichTextEdit(QWidget *parent = nullptr);

    // The note page's text styles instead of the basic ones of the task page.
    void setNoteStyles(bool noteStyles);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    // The user entered the text: a click into it (also while it has the focus), Tab, a shortcut,
    // or a page putting the caret there; not the focus given back when the window becomes active
    // again or a layer over it closes.
    void focusGained();

protected:
    QVariant loadResource(int type, const QUrl &name) override;
    void insertFromMimeData(const QMimeData *source) override;
    bool canInsertFromMimeData(const QMimeData *source) const override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    // The keys that change a line's list or indent: handled through the line attributes, so
    // the stored form and what the editor shows stay one. Whether `event` was one of them.
    bool changeLineByKey(QKeyEvent *event);
    void fetchPicture(const QUrl &url);
    void pictureArrived(const QUrl &url, const QByteArray &bytes);
    void keepTypingPlain();
    // The boxes of the runs of quote lines (`quotes`) or code lines in viewport coordinates.
    QList<QRectF> runRects(bool quotes) const;
    int m_lastHeight = -1;
    // Pictures being fetched, and those that failed since the document was last loaded (tried
    // again on the next load). A picture that arrived lives in the document's resources, which
    // a load clears, so it is fetched again when the loaded document names it.
    QSet<QString> m_fetching;
    QSet<QString> m_failed;
    quint64 m_failedInLoad = 0;
};

} // namespace tarnwick
