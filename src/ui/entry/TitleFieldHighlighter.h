#pragma once

#include <QSyntaxHighlighter>

#include <functional>

namespace tarnwick {

class MyTextEditingController;

// Colours the title field's tags, time phrases and reminder phrases from the controller's last
// analysis. It only sets colours: the text itself is never changed.
class TitleFieldHighlighter : public QSyntaxHighlighter
{
    Q_OBJECT
public:
    TitleFieldHighlighter(MyTextEditingController *controller, QTextDocument *document);

    // Colours again after an analysis; guarded so that the field does not take the repaint for
    // an edit.
    void recolour();
    bool isRecolouring() const { return m_recolouring; }

protected:
    void highlightBlock(const QString &text) override;

private:
    MyTextEditingController *m_controller;
    bool m_recolouring = false;
};

} // namespace tarnwick
