#pragma once

#include <QColor>
#include <QPointer>
#include <QWidget>

#include <array>
#include <functional>

class QTextEdit;
class QVBoxLayout;

namespace tarnwick {

class QuillToolbarButton;

// The kind of a date-time insertion.
enum class DateTimeType { date, time, both };

// The formatting toolbar of the rich-text editor: up to three rows of round buttons. The first
// row (always shown) holds the five groups and undo, redo and close; a group opens its row
// above it; some buttons of a group open a third row above that. Every action works on the
// editor's selection; the toolbar saves nothing itself (the editor state saves the document
// when it changes).
class QuillToolbarWidget : public QWidget
{
    Q_OBJECT
public:
    QuillToolbarWidget(QTextEdit *editor, std::function<void()> insertImage, std::function<void()> close,
        QWidget *parent = nullptr);

    // The open menu ("" when none).
    const QString &openMenu() const { return m_menu; }
    void setOpenMenu(const QString &menu);
    // Presses the button with this tooltip in the shown rows; false when there is none.
    bool press(const QString &tooltip);
    QuillToolbarButton *button(const QString &tooltip) const;

    static bool _isThirdLevelMenu(const QString &menu);
    static QString _getSecondLevelMenu(const QString &menu);
    // The open menu after a group button was pressed.
    static QString afterGroupPress(const QString &open, const QString &group);

    // The twelve preset colours and their stored texts.
    static const std::array<std::pair<QColor, QString>, 12> &_precomputedColors();
    // The stored text of a colour: the preset's text, or "#rrggbb" with each channel × 255
    // rounded half away from zero (alpha dropped).
    static QString _convertColorToHex(const QColor &color);
    static bool _isValidHexColor(const QString &text);

    // Inserts the current local time in the kind's pattern at the selection's base offset.
    void _insertDateTime(DateTimeType type);
    void _applyHeaderStyle(int level);
    void _applyColor(const QColor &color, bool background);
    void _clearColor(bool background);
    bool _isColorActive(const QString &stored, bool background) const;

private:
    void rebuild();
    void refreshActive();
    QWidget *buildRow(const QString &menu, const QString &collapseTooltip, std::function<void()> collapse);
    QList<QuillToolbarButton *> _buildMenuButtons(const QString &menu);
    QList<QuillToolbarButton *> _buildColorButtons(bool background);
    QuillToolbarButton *toggleInline(const QString &glyph, const QString &tooltip, const QString &key,
        const QJsonValue &value);
    void keepTyping();
    QuillToolbarButton *toggleLine(const QString &glyph, const QString &tooltip, const QString &key,
        const QJsonValue &value);
    QuillToolbarButton *menuButton(const QString &glyph, const QString &tooltip, const QString &menu,
        const QString &parentMenu);
    void showLinkDialog();
    void showSearchDialog();
    void _showCustomColorDialog(bool background);

    QPointer<QTextEdit> m_editor;
    std::function<void()> m_insertImage;
    std::function<void()> m_close;
    QString m_menu;
    QVBoxLayout *m_rows;
    QList<QPointer<QuillToolbarButton>> m_buttons;
    QString m_lastSearch;
};

} // namespace tarnwick
