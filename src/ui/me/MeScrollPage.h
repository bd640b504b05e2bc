#pragma once

#include <QWidget>

#include <functional>

class QLabel;
class QVBoxLayout;

namespace tarnwick {

class SidePageTitleBar;
class TapRow;

// The frame of the pages the me page opens: the title bar (back arrow on small windows, close
// control on wide ones) over one scrolling column, and the rows those pages are made of.
class MeScrollPage : public QWidget
{
    Q_OBJECT
public:
    MeScrollPage(const QString &className, const QString &title, QWidget *parent = nullptr);

    QVBoxLayout *column() const { return m_column; }
    QWidget *columnWidget() const { return m_columnWidget; }

    // Inside the workspace the page has nothing to go back to or close.
    void setEmbeddedInWorkspace(bool embedded);

    // A bold section heading.
    QLabel *addSection(const QString &title);
    // A gap between groups of rows.
    void addGap(int height);
    // A row: an optional icon, the label, an optional widget at the right and, when
    // `chevron`, a forward arrow. The whole row is the tap target.
    TapRow *addRow(const QString &iconName, const QString &label, QWidget *trailing, bool chevron,
        std::function<void()> onTap);
    // The label of a value shown at the right end of a row.
    static QLabel *valueLabel(const QString &text, QWidget *parent);

    // Taps the row whose label is `label`, as the user would; false when there is none.
    bool tapRowLabelled(const QString &label);

private:
    SidePageTitleBar *m_titleBar;
    QWidget *m_columnWidget;
    QVBoxLayout *m_column;
};

} // namespace tarnwick
