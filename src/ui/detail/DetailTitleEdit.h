#pragma once

#include <QPlainTextEdit>

namespace tarnwick {

// A borderless text field (title or memo body) that wraps and grows with its text instead of scrolling. A title is
// one paragraph: Enter does not break it, and pasted line breaks become spaces.
class DetailTitleEdit : public QPlainTextEdit
{
    Q_OBJECT
public:
    // A body field (`singleParagraph` false) keeps line breaks.
    explicit DetailTitleEdit(const QString &placeholder, QWidget *parent = nullptr, bool singleParagraph = true);

    QString text() const { return toPlainText(); }
    // Replaces the text without a selection, the caret at `caret` (clamped; the end when -1).
    void setTextKeepingCaret(const QString &text, int caret = -1);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

Q_SIGNALS:
    // The user changed the text (not setTextKeepingCaret).
    void edited(const QString &text);
    void enterPressed();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void insertFromMimeData(const QMimeData *source) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    bool m_settingText = false;
    bool m_singleParagraph;
};

} // namespace tarnwick
