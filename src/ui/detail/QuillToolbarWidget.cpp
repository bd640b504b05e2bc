/*
 * Builds a formatting toolbar of up to three stacked rows from one string, m_menu, which names the
 * deepest open menu; when it is empty just the group row is left. Opening or closing a menu
 * changes that string and rebuilds the rows, so a button lives no longer than the next rebuild.
 * Format buttons read the selection and write to it through RichTextFormatting, and the editor's
 * signals make the buttons ask for their active marks again. Link, search and custom colour go
 * through dialogs whose callbacks may run later, so these hold guarded pointers.
 */
#include "ui/detail/QuillToolbarWidget.h"

#include "core/base/Clock.h"
#include "core/base/LogUtil.h"
#include "core/detail/DeltaCodec.h"
#include "core/toolkit/AddressRule.h"
#include "core/toolkit/ToastUtil.h"
#include "ui/detail/QuillToolbarButton.h"
#include "ui/detail/RichTextFormatting.h"
#include "ui/toolkit/DialogUtil.h"
#include "ui/toolkit/TextButton.h"
#include "ui/toolkit/ToolkitTheme.h"

#include <QHBoxLayout>
#include <QJsonValue>
#include <QPainter>
#include <QScrollArea>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>
#include <QUrl>

#include <cmath>

namespace tarnwick {

namespace {

// A row of the toolbar: the surface colour with a thin line under it.
class ToolbarRow : public QWidget
{
public:
    explicit ToolbarRow(QWidget *parent = nullptr)
        : QWidget(parent)
    {
        // paintEvent() fills the whole row itself, so Qt's own background fill stays off.
        setAutoFillBackground(false);
        setFixedHeight(44);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        // The theme is asked on each paint, so a changed scheme shows at the next repaint without
        // rebuilding the row.
        p.fillRect(rect(), ToolkitTheme::color(ToolkitTheme::scheme().surface));
        p.fillRect(QRect(0, height() - 1, width(), 1), ToolkitTheme::color(ToolkitTheme::scheme().outlineVariant, 0.6));
    }
};

// Wraps the content in a frameless scroll area with both bars hidden, so a long line of buttons
// does not force the window to be wider. The scroll area takes ownership of the content.
QScrollArea *sidewaysScroller(QWidget *content)
{
    auto *scroll = new QScrollArea;
    // A press on a button passes the focus to the nearest parent that takes it on a click, which a
    // scroll area does: the text lost its caret, and the keys typed next went to the row (or, once
    // the row was rebuilt, to whatever came next in the window). The toolbar never takes the focus.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Lets the content grow to the width of the view, which gives the stretch at the end of each
    // button line room to push the buttons to the left.
    scroll->setWidgetResizable(true);
    scroll->setWidget(content);
    // Both the view and the content must be transparent, or they would cover the surface that
    // ToolbarRow paints behind them.
    scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    return scroll;
}

bool startsWith(const QString &menu, const char *prefix)
{
    return menu.startsWith(QLatin1String(prefix));
}

} // namespace

QuillToolbarWidget::QuillToolbarWidget(
    QTextEdit *editor, std::function<void()> insertImage, std::function<void()> close, QWidget *parent)
    : QWidget(parent)
    , m_editor(editor)
    , m_insertImage(std::move(insertImage))
    , m_close(std::move(close))
    , m_rows(new QVBoxLayout(this))
{
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(0);
    // Without an editor the rows are still built; the button actions and active rules check
    // m_editor themselves.
    if (editor) {
        // Every change of the document or the selection marks the active buttons anew.
        connect(editor, &QTextEdit::cursorPositionChanged, this, &QuillToolbarWidget::refreshActive);
        connect(editor, &QTextEdit::selectionChanged, this, &QuillToolbarWidget::refreshActive);
        connect(editor, &QTextEdit::currentCharFormatChanged, this, &QuillToolbarWidget::refreshActive);
        // This follows the document the editor holds at construction. If the editor were given
        // another document later, that one would need its own connection.
        connect(editor->document(), &QTextDocument::contentsChanged, this, &QuillToolbarWidget::refreshActive);
    }
    rebuild();
}

// A third-level name is one of these prefixes with something after it: "style_text_color" counts,
// "style" and a bare "style_" do not. "text_format" is a second-level name despite its underscore,
// which is why the test goes by prefix and not by the underscore alone. A new group with submenus
// needs its prefix added here.
bool QuillToolbarWidget::_isThirdLevelMenu(const QString &menu)
{
    for (const char *prefix : { "style_", "paragraph_", "advanced_" }) {
        if (startsWith(menu, prefix) && menu.size() > static_cast<qsizetype>(qstrlen(prefix))) {
            return true;
        }
    }
    return false;
}

// Cuts a third-level name at its first underscore, so "style_text_color" gives "style". Other
// names, the empty one included, come back unchanged, so "text_format" stays whole.
QString QuillToolbarWidget::_getSecondLevelMenu(const QString &menu)
{
    if (!_isThirdLevelMenu(menu)) {
        return menu;
    }
    return menu.left(menu.indexOf(QLatin1Char('_')));
}

// Pressing the group that is already open closes everything, even from its third level:
// "style_bg_color" open and "style" pressed gives an empty name. Pressing another group switches
// to it directly, so "style_bg_color" and "paragraph" give "paragraph".
QString QuillToolbarWidget::afterGroupPress(const QString &open, const QString &group)
{
    return _getSecondLevelMenu(open) == group ? QString() : group;
}

// The rows are rebuilt only when the name really changes, so setting the open menu again keeps the
// present buttons.
void QuillToolbarWidget::setOpenMenu(const QString &menu)
{
    if (menu != m_menu) {
        m_menu = menu;
        rebuild();
    }
}

// Returns the first match in the order the rows were built: third level, second level, then groups
// and fixed buttons. The order matters because tooltips repeat: with the text colour menu open,
// its first swatch is found before the menu button of the same tooltip. Only buttons of the rows
// now shown can be found.
QuillToolbarButton *QuillToolbarWidget::button(const QString &tooltip) const
{
    for (const auto &b : m_buttons) {
        if (b && b->toolTip() == tooltip) {
            return b;
        }
    }
    return nullptr;
}

// The click runs the action before this returns, and that action may rebuild the rows, so the
// button is not used again afterwards. False means that no such button is shown at present.
bool QuillToolbarWidget::press(const QString &tooltip)
{
    QuillToolbarButton *b = button(tooltip);
    if (!b) {
        return false;
    }
    b->click();
    return true;
}

void QuillToolbarWidget::refreshActive()
{
    for (const auto &b : m_buttons) {
        if (b) {
            b->refreshActive();
        }
    }
}

void QuillToolbarWidget::rebuild()
{
    // The list is emptied first so that no lookup or refresh reaches a button of the old rows.
    m_buttons.clear();
    while (QLayoutItem *item = m_rows->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            w->hide();
            // A rebuild is often started by a click on one of these very buttons, whose action is
            // still running. Deferred deletion keeps the button alive until control is back in the
            // event loop, and hiding it first takes the old row off the screen at once.
            w->deleteLater();
        }
        // Deleting the layout item leaves its widget alone, which is why the widget is handled
        // separately above.
        delete item;
    }
    // Rows are added from the deepest level down, so the group row stays at the bottom and opened
    // menus stack above it. For "style_text_color" that gives the colours, the "style" row and
    // then the groups.
    if (_isThirdLevelMenu(m_menu)) {
        QWidget *third = buildRow(m_menu, QStringLiteral("收起三级菜单"),
            [this] { setOpenMenu(_getSecondLevelMenu(m_menu)); });
        third->setObjectName(QStringLiteral("third_menu_") + m_menu);
        m_rows->addWidget(third);
    }
    if (!m_menu.isEmpty()) {
        const QString second = _getSecondLevelMenu(m_menu);
        QWidget *row = buildRow(second, QStringLiteral("收起二级菜单"), [this] { setOpenMenu(QString()); });
        row->setObjectName(QStringLiteral("second_menu_") + second);
        m_rows->addWidget(row);
    }
    // First level: the groups, a divider and the fixed buttons.
    auto *first = new ToolbarRow;
    first->setObjectName(QStringLiteral("first_menu"));
    auto *line = new QHBoxLayout(first);
    line->setContentsMargins(8, 0, 8, 0);
    line->setSpacing(0);
    auto *groups = new QWidget;
    auto *groupLine = new QHBoxLayout(groups);
    groupLine->setContentsMargins(0, 0, 0, 0);
    groupLine->setSpacing(0);
    struct Group
    {
        const char *glyph;
        const char *tooltip;
        const char *menu;
    };
    // The menu names must match those tested in _buildMenuButtons(), otherwise a group opens a row
    // that holds nothing but its collapse button.
    static const Group kGroups[] = { { "B", "文字格式", "text_format" }, { "A", "样式设置", "style" },
        { "¶", "段落格式", "paragraph" }, { "1.", "序号列表", "numbering" }, { "…", "高级功能", "advanced" } };
    for (const Group &g : kGroups) {
        const QString menu = QString::fromLatin1(g.menu);
        auto *b = new QuillGroupButton(QString::fromUtf8(g.glyph), QString::fromUtf8(g.tooltip),
            [this, menu] { setOpenMenu(afterGroupPress(m_menu, menu)); });
        // The name is reduced to its second level, so the group stays marked while one of its
        // submenus is open.
        b->setActiveRule([this, menu] { return _getSecondLevelMenu(m_menu) == menu; });
        groupLine->addWidget(b);
        m_buttons.append(b);
    }
    groupLine->addStretch(1);
    // Only the groups scroll. Undo, redo and close sit outside the scroll area and stay in reach
    // when the window is narrow.
    line->addWidget(sidewaysScroller(groups), 1);
    line->addWidget(new Divider(first, Qt::Vertical));
    auto *undo = new QuillFixedButton(QStringLiteral("↶"), QStringLiteral("撤销"), [this] {
        if (m_editor) {
            m_editor->document()->undo();
        }
    });
    auto *redo = new QuillFixedButton(QStringLiteral("↷"), QStringLiteral("重做"), [this] {
        if (m_editor) {
            m_editor->document()->redo();
        }
    });
    auto *closeButton = new QuillFixedButton(QStringLiteral("▾"), QStringLiteral("收起一级菜单"), [this] {
        // The menu is reset before the close callback runs, so the toolbar shows just its first
        // row if it is displayed again. This rebuilds even when no menu was open.
        m_menu.clear();
        rebuild();
        if (m_close) {
            m_close();
        }
    });
    for (QuillToolbarButton *b : { undo, redo, closeButton }) {
        line->addWidget(b);
        m_buttons.append(b);
    }
    m_rows->addWidget(first);
    refreshActive();
}

// Builds a row for a second or third level: the buttons of the menu in a scrolling part and the
// collapse button fixed at the right. The row has no parent yet; the caller passes it to the
// layout, which takes it over. Each button is also added to m_buttons, without which button() and
// refreshActive() would miss it.
QWidget *QuillToolbarWidget::buildRow(const QString &menu, const QString &collapseTooltip, std::function<void()> collapse)
{
    auto *row = new ToolbarRow;
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(8, 0, 8, 0);
    line->setSpacing(0);
    auto *content = new QWidget;
    auto *contentLine = new QHBoxLayout(content);
    contentLine->setContentsMargins(0, 0, 0, 0);
    contentLine->setSpacing(0);
    for (QuillToolbarButton *b : _buildMenuButtons(menu)) {
        contentLine->addWidget(b);
        m_buttons.append(b);
    }
    contentLine->addStretch(1);
    line->addWidget(sidewaysScroller(content), 1);
    auto *collapseButton = new QuillToolbarButton(QStringLiteral("×"), collapseTooltip, std::move(collapse));
    line->addWidget(collapseButton);
    m_buttons.append(collapseButton);
    return row;
}

// Makes a button that switches one character format on or off. The same test decides the active
// mark and, at the press, the direction: if the selection already has exactly this value, an
// undefined value is written to remove the key, otherwise the value is set. Superscript and
// subscript share the key "script", so pressing one while the other is on writes the new value
// under the same key.
QuillToolbarButton *QuillToolbarWidget::toggleInline(
    const QString &glyph, const QString &tooltip, const QString &key, const QJsonValue &value)
{
    auto isOn = [this, key, value] {
        return m_editor && RichTextFormatting::selectionInline(m_editor).value(key) == value;
    };
    auto *b = new QuillToolbarButton(glyph, tooltip, [this, key, value, isOn] {
        if (m_editor) {
            RichTextFormatting::setInline(m_editor, key, isOn() ? QJsonValue(QJsonValue::Undefined) : value);
            m_editor->setFocus();
        }
    });
    b->setActiveRule(isOn);
    return b;
}

// The caller must have checked m_editor, since it is used here without a test.
void QuillToolbarWidget::keepTyping()
{
    // A line format rebuilds the line's list; the text keeps the focus and shows its caret where
    // it was, so the next key lands in the (new) list item.
    m_editor->setFocus(Qt::OtherFocusReason);
    m_editor->ensureCursorVisible();
}

// The counterpart of toggleInline() for whole lines. The alignments share the key "align", so
// pressing the centre button writes "center", and pressing it again while it is active removes the
// key and does not write "left".
QuillToolbarButton *QuillToolbarWidget::toggleLine(
    const QString &glyph, const QString &tooltip, const QString &key, const QJsonValue &value)
{
    auto isOn = [this, key, value] {
        return m_editor && RichTextFormatting::selectionLine(m_editor).value(key) == value;
    };
    auto *b = new QuillToolbarButton(glyph, tooltip, [this, key, value, isOn] {
        if (m_editor) {
            RichTextFormatting::setLine(m_editor, key, isOn() ? QJsonValue(QJsonValue::Undefined) : value);
            keepTyping();
        }
    });
    b->setActiveRule(isOn);
    return b;
}

// Makes a button that opens a third-level menu, or returns to the parent menu if that one is open.
// With "advanced_datetime" open, a press leaves "advanced"; from "advanced" it opens
// "advanced_datetime".
QuillToolbarButton *QuillToolbarWidget::menuButton(
    const QString &glyph, const QString &tooltip, const QString &menu, const QString &parentMenu)
{
    auto *b = new QuillToolbarButton(glyph, tooltip, [this, menu, parentMenu] {
        setOpenMenu(m_menu == menu ? parentMenu : menu);
    });
    b->setActiveRule([this, menu] { return m_menu == menu; });
    return b;
}

// Creates the buttons of one menu in left-to-right order. They have no parent until buildRow()
// puts them in its layout. An unknown name gives an empty list.
QList<QuillToolbarButton *> QuillToolbarWidget::_buildMenuButtons(const QString &menu)
{
    QList<QuillToolbarButton *> out;
    const QJsonValue yes(true);
    if (menu == QLatin1String("text_format")) {
        out << toggleInline(QStringLiteral("B"), QStringLiteral("加粗"), QStringLiteral("bold"), yes)
            << toggleInline(QStringLiteral("I"), QStringLiteral("斜体"), QStringLiteral("italic"), yes)
            << toggleInline(QStringLiteral("U"), QStringLiteral("下划线"), QStringLiteral("underline"), yes)
            << toggleInline(QStringLiteral("S"), QStringLiteral("删除线"), QStringLiteral("strike"), yes)
            << toggleInline(QStringLiteral("<>"), QStringLiteral("行内代码"), QStringLiteral("code"), yes)
            << toggleInline(QStringLiteral("x²"), QStringLiteral("上标"), QStringLiteral("script"), QStringLiteral("super"))
            << toggleInline(QStringLiteral("x₂"), QStringLiteral("下标"), QStringLiteral("script"), QStringLiteral("sub"));
    } else if (menu == QLatin1String("paragraph")) {
        out << menuButton(QStringLiteral("H"), QStringLiteral("标题"), QStringLiteral("paragraph_heading"),
                   QStringLiteral("paragraph"))
            << toggleLine(QStringLiteral("左"), QStringLiteral("左对齐"), QStringLiteral("align"), QStringLiteral("left"))
            << toggleLine(QStringLiteral("中"), QStringLiteral("居中"), QStringLiteral("align"), QStringLiteral("center"))
            << toggleLine(QStringLiteral("右"), QStringLiteral("右对齐"), QStringLiteral("align"), QStringLiteral("right"))
            << toggleLine(QStringLiteral("❝"), QStringLiteral("引用"), QStringLiteral("blockquote"), yes)
            << toggleLine(QStringLiteral("{}"), QStringLiteral("代码块"), QStringLiteral("code-block"), yes);
    } else if (menu == QLatin1String("style")) {
        out << menuButton(QStringLiteral("A"), QStringLiteral("文本颜色"), QStringLiteral("style_text_color"),
                   QStringLiteral("style"))
            << menuButton(QStringLiteral("底"), QStringLiteral("背景颜色"), QStringLiteral("style_bg_color"),
                   QStringLiteral("style"))
            << new QuillToolbarButton(QStringLiteral("清"), QStringLiteral("清除格式"), [this] {
                   if (m_editor) {
                       RichTextFormatting::clearFormats(m_editor);
                   }
               });
    } else if (menu == QLatin1String("numbering")) {
        out << toggleLine(QStringLiteral("•"), QStringLiteral("无序列表"), QStringLiteral("list"), QStringLiteral("bullet"))
            << toggleLine(QStringLiteral("1."), QStringLiteral("有序列表"), QStringLiteral("list"), QStringLiteral("ordered"));
        // A task line is stored as "checked" or "unchecked", so toggleLine(), which compares with
        // a single value, does not fit. Both states light the button and are removed by a press;
        // any other line becomes "unchecked".
        auto isTask = [this] {
            const QString list = m_editor ? RichTextFormatting::selectionLine(m_editor).value(QLatin1String("list")).toString()
                                          : QString();
            return list == QLatin1String("checked") || list == QLatin1String("unchecked");
        };
        auto *task = new QuillToolbarButton(QStringLiteral("☑"), QStringLiteral("任务列表"), [this, isTask] {
            if (m_editor) {
                RichTextFormatting::setLine(m_editor, QStringLiteral("list"),
                    isTask() ? QJsonValue(QJsonValue::Undefined) : QJsonValue(QStringLiteral("unchecked")));
                keepTyping();
            }
        });
        task->setActiveRule(isTask);
        out << task
            << new QuillToolbarButton(QStringLiteral("→"), QStringLiteral("增加缩进"), [this] {
                   if (m_editor) {
                       RichTextFormatting::indent(m_editor, 1);
                   }
               })
            << new QuillToolbarButton(QStringLiteral("←"), QStringLiteral("减少缩进"), [this] {
                   if (m_editor) {
                       RichTextFormatting::indent(m_editor, -1);
                   }
               });
    } else if (menu == QLatin1String("advanced")) {
        out << new QuillToolbarButton(QStringLiteral("链"), QStringLiteral("链接"), [this] { showLinkDialog(); })
            << new QuillToolbarButton(QStringLiteral("搜"), QStringLiteral("搜索"), [this] { showSearchDialog(); })
            << new QuillToolbarButton(QStringLiteral("图"), QStringLiteral("插入图片"), [this] {
                   if (m_insertImage) {
                       m_insertImage();
                   }
               })
            << new QuillToolbarButton(QStringLiteral("—"), QStringLiteral("水平线"), [this] {
                   if (m_editor) {
                       // The inserted text has five characters, so an anchor at 10 gives 15 as the
                       // position right behind it.
                       const int base = m_editor->textCursor().anchor();
                       RichTextFormatting::insertText(m_editor, base, QStringLiteral("\n---\n"), base + 5);
                   }
               })
            << menuButton(QStringLiteral("日"), QStringLiteral("日期时间"), QStringLiteral("advanced_datetime"),
                   QStringLiteral("advanced"));
    } else if (menu == QLatin1String("paragraph_heading")) {
        struct Heading
        {
            const char *glyph;
            const char *tooltip;
            int level;
        };
        static const Heading kHeadings[]
            = { { "H1", "标题1", 1 }, { "H2", "标题2", 2 }, { "H3", "标题3", 3 }, { "正", "正文", 0 } };
        for (const Heading &h : kHeadings) {
            const int level = h.level;
            auto *b = new QuillToolbarButton(QString::fromUtf8(h.glyph), QString::fromUtf8(h.tooltip),
                [this, level] { _applyHeaderStyle(level); });
            // Level 0 is plain text and is recognised by the missing "header" key. The editor is
            // tested first because without one there is no header either, and the plain text
            // button would be marked.
            b->setActiveRule([this, level] {
                if (!m_editor) {
                    return false;
                }
                const QJsonValue header = RichTextFormatting::selectionLine(m_editor).value(QLatin1String("header"));
                return level == 0 ? header.isUndefined() : header == QJsonValue(level);
            });
            out << b;
        }
    } else if (menu == QLatin1String("advanced_datetime")) {
        out << new QuillToolbarButton(QStringLiteral("全"), QStringLiteral("插入日期+时间"),
                   [this] { _insertDateTime(DateTimeType::both); })
            << new QuillToolbarButton(QStringLiteral("日"), QStringLiteral("插入日期"),
                   [this] { _insertDateTime(DateTimeType::date); })
            << new QuillToolbarButton(QStringLiteral("时"), QStringLiteral("插入时间"),
                   [this] { _insertDateTime(DateTimeType::time); });
    } else if (menu == QLatin1String("style_text_color")) {
        out << _buildColorButtons(false);
    } else if (menu == QLatin1String("style_bg_color")) {
        out << _buildColorButtons(true);
    }
    return out;
}

// Built once on first use and kept for the life of the program, so callers may hold references
// into it. Each colour carries the text under which it is stored, because _isColorActive()
// compares texts.
const std::array<std::pair<QColor, QString>, 12> &QuillToolbarWidget::_precomputedColors()
{
    static const std::array<std::pair<QColor, QString>, 12> kColors = [] {
        std::array<std::pair<QColor, QString>, 12> colors;
        const char *texts[] = { "#000000", "#f44336", "#4caf50", "#2196f3", "#ffeb3b", "#ff9800", "#9c27b0",
            "#e91e63", "#795548", "#9e9e9e", "#3f51b5", "#009688" };
        for (int i = 0; i < 12; ++i) {
            colors[i] = { QColor(QString::fromLatin1(texts[i])), QString::fromLatin1(texts[i]) };
        }
        return colors;
    }();
    return kColors;
}

// Gives "#rrggbb" in lower case and leaves the alpha out. An opaque preset returns its listed
// text; alpha is tested separately because rgb() ignores it. Other colours are converted channel
// by channel: 0.5 becomes 127.5, rounds to 128 and is written "80".
QString QuillToolbarWidget::_convertColorToHex(const QColor &color)
{
    for (const auto &[preset, text] : _precomputedColors()) {
        if (preset.rgb() == color.rgb() && color.alpha() == 255) {
            return text;
        }
    }
    const auto channel = [](float value) {
        const int v = static_cast<int>(std::lround(static_cast<double>(value) * 255.0));
        // The clamp keeps a channel within two digits, and the padding turns 9 into "09", so the
        // result always has seven characters.
        return QStringLiteral("%1").arg(std::clamp(v, 0, 255), 2, 16, QLatin1Char('0'));
    };
    return QLatin1Char('#') + channel(color.redF()) + channel(color.greenF()) + channel(color.blueF());
}

bool QuillToolbarWidget::_isValidHexColor(const QString &text)
{
    // Uses the codec's own rule, so the toolbar and the codec agree on what a valid colour is.
    return DeltaCodec::_isValidHexColor(text);
}

bool QuillToolbarWidget::_isColorActive(const QString &stored, bool background) const
{
    if (!m_editor) {
        return false;
    }
    const QJsonValue value
        = RichTextFormatting::selectionInline(m_editor).value(background ? QLatin1String("background") : QLatin1String("color"));
    // The texts must be equal, letter case included. A missing colour is not a string and marks no
    // swatch.
    return value.isString() && value.toString() == stored;
}

QList<QuillToolbarButton *> QuillToolbarWidget::_buildColorButtons(bool background)
{
    QList<QuillToolbarButton *> out;
    const QString tooltip = background ? QStringLiteral("背景颜色") : QStringLiteral("文本颜色");
    const QString part = background ? QStringLiteral("bg") : QStringLiteral("text");
    int position = 0;
    for (const auto &[color, text] : _precomputedColors()) {
        const QColor c = color;
        const QString stored = text;
        auto *b = new QuillToolbarButton(c, tooltip, [this, c, background] { _applyColor(c, background); });
        // The swatches of one menu share a tooltip, so the numbered name, from "color_text_0" to
        // "color_text_11", is what tells them apart.
        b->setObjectName(QStringLiteral("color_%1_%2").arg(part).arg(position++));
        b->setActiveRule([this, stored, background] { return _isColorActive(stored, background); });
        out << b;
    }
    auto *custom = new QuillToolbarButton(QStringLiteral("◐"), QStringLiteral("自定义颜色"),
        [this, background] { _showCustomColorDialog(background); });
    custom->setObjectName(QStringLiteral("custom_color_") + part);
    auto *clear = new QuillToolbarButton(QStringLiteral("⌫"), QStringLiteral("清除颜色"),
        [this, background] { _clearColor(background); });
    clear->setObjectName(QStringLiteral("clear_color_") + part);
    out << custom << clear;
    return out;
}

void QuillToolbarWidget::_applyColor(const QColor &color, bool background)
{
    if (!m_editor) {
        return;
    }
    const QString text = _convertColorToHex(color);
    if (!_isValidHexColor(text)) {
        LogUtil::w(QStringLiteral("生成的颜色值无效: ") + text);
        return;
    }
    // The selection is read when the colour is applied. For the custom colour dialog that is the
    // moment of the choice, not the moment the dialog was opened.
    const QTextCursor selection = m_editor->textCursor();
    RichTextFormatting::setInline(m_editor, selection.selectionStart(), selection.selectionEnd(),
        background ? QStringLiteral("background") : QStringLiteral("color"), text);
}

void QuillToolbarWidget::_clearColor(bool background)
{
    if (!m_editor) {
        return;
    }
    const QTextCursor selection = m_editor->textCursor();
    const int start = selection.selectionStart();
    const int end = selection.selectionEnd();
    QPointer<QTextEdit> editor = m_editor;
    // After the press has been handled, on the selection as it was at the press.
    QTimer::singleShot(0, this, [editor, start, end, background] {
        if (!editor) {
            return;
        }
        // The text may have shrunk since the press, so both ends are limited to the last valid
        // position. The count includes the final paragraph mark: with four characters left it is
        // 5, the last position is 4, and a range of 6 to 10 becomes 4 to 4. An empty document
        // gives 0.
        const int last = editor->document()->characterCount() - 1;
        RichTextFormatting::setInline(editor, std::min(start, last), std::min(end, last),
            background ? QStringLiteral("background") : QStringLiteral("color"), QJsonValue(QJsonValue::Undefined));
    });
}

void QuillToolbarWidget::_showCustomColorDialog(bool background)
{
    QPointer<QuillToolbarWidget> self(this);
    DialogUtil::showColorPickerDialog(
        window(), QColor(QStringLiteral("#2196f3")),
        [self, background](const QColor &color) {
            if (self) {
                self->_applyColor(color, background);
            }
        },
        background ? QStringLiteral("选择背景颜色") : QStringLiteral("选择文本颜色"));
}

// Sets the level and does not toggle it, so pressing H1 on an H1 line leaves it H1. Level 0
// removes the key, which is how plain text is stored.
void QuillToolbarWidget::_applyHeaderStyle(int level)
{
    if (!m_editor) {
        return;
    }
    RichTextFormatting::setLine(
        m_editor, QStringLiteral("header"), level == 0 ? QJsonValue(QJsonValue::Undefined) : QJsonValue(level));
}

void QuillToolbarWidget::_insertDateTime(DateTimeType type)
{
    if (!m_editor) {
        return;
    }
    // The clock is read once, so the date and the time in the text belong to the same moment even
    // around midnight.
    const QDateTime now = Clock::instance().now();
    const QString pattern = type == DateTimeType::both ? QStringLiteral("yyyy年MM月dd日 HH:mm:ss")
        : type == DateTimeType::date                   ? QStringLiteral("yyyy年MM月dd日")
                                                       : QStringLiteral("HH:mm:ss");
    const QString text = now.toString(pattern);
    const int base = m_editor->textCursor().anchor();
    // Text size and document positions both count UTF-16 units, so they can be added: a time such
    // as 08:05:09 has eight, and an anchor at 4 gives 12.
    RichTextFormatting::insertText(m_editor, base, text, base + static_cast<int>(text.size()));
    LogUtil::d(QStringLiteral("插入日期时间: ") + text);
}

void QuillToolbarWidget::showLinkDialog()
{
    if (!m_editor) {
        return;
    }
    // The range is taken before the dialog opens, so the link goes to the text selected at that
    // moment even if the caret moves while the user types.
    const QTextCursor selection = m_editor->textCursor();
    const int start = selection.selectionStart();
    const int end = selection.selectionEnd();
    const QString current = RichTextFormatting::selectionInline(m_editor).value(QLatin1String("link")).toString();
    QPointer<QTextEdit> editor = m_editor;
    TextFieldDialogOptions options;
    options.hint = QStringLiteral("https://");
    options.initText = current;
    // An empty answer has to be accepted, because it is the way to remove a link. The field starts
    // with the current link, or empty if there is none.
    options.allowEmpty = true;
    options.contentText = QStringLiteral("留空则移除链接");
    DialogUtil::showTextFieldDialog(
        window(),
        [editor, start, end](const QString &typed) {
            if (!editor) {
                return;
            }
            const QString address = typed.trimmed();
            if (address.isEmpty()) {
                RichTextFormatting::setInline(editor, start, end, QStringLiteral("link"), QJsonValue(QJsonValue::Undefined));
                return;
            }
            // Only web addresses are stored as links; another scheme would never open anyway.
            if (!AddressRule::mayOpenLink(QUrl(address), LinkSource::userClick)) {
                ToastUtil::showError(QStringLiteral("仅支持 http 或 https 链接"));
                return;
            }
            // With nothing selected there is no text to carry the link, so the address itself is
            // inserted and then linked: 20 characters at position 5 are linked from 5 to 25. A
            // selection keeps its text and only receives the link.
            if (start == end) {
                RichTextFormatting::insertText(editor, start, address, start + static_cast<int>(address.size()));
                RichTextFormatting::setInline(editor, start, start + static_cast<int>(address.size()),
                    QStringLiteral("link"), address);
            } else {
                RichTextFormatting::setInline(editor, start, end, QStringLiteral("link"), address);
            }
        },
        QStringLiteral("链接"), options);
}

void QuillToolbarWidget::showSearchDialog()
{
    if (!m_editor) {
        return;
    }
    QPointer<QTextEdit> editor = m_editor;
    QPointer<QuillToolbarWidget> self(this);
    TextFieldDialogOptions options;
    options.hint = QStringLiteral("搜索内容");
    options.initText = m_lastSearch;
    DialogUtil::showTextFieldDialog(
        window(),
        [editor, self](const QString &text) {
            // The editor and the toolbar are guarded separately: without the editor there is
            // nothing to search, while without the toolbar only the remembered text is lost.
            if (!editor || text.isEmpty()) {
                return;
            }
            if (self) {
                self->m_lastSearch = text;
            }
            // The search starts behind the current selection. A hit becomes the selection below,
            // so searching for the same text again moves on to the next one. Letter case is
            // ignored, as no flag asks otherwise.
            QTextCursor found = editor->document()->find(text, editor->textCursor());
            if (found.isNull()) {
                // Starts again from the top when nothing follows the caret, so "not found" is
                // reported only after the whole document has been covered.
                found = editor->document()->find(text, 0);
            }
            if (found.isNull()) {
                ToastUtil::showInfo(QStringLiteral("未找到"));
                return;
            }
            editor->setTextCursor(found);
            editor->ensureCursorVisible();
        },
        QStringLiteral("搜索"), options);
}

} // namespace tarnwick
