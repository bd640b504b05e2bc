/*
 * Edits a repeat rule through rows that are built from a RepeatRuleEditor and replaced after each
 * change. A control's callback changes m_editor and then calls packTodoRepeatDtoAndReturn(), which
 * reports the whole rule and runs rebuild(). rebuild() creates the controls without a parent and
 * hands them to modeRow() or settingRow(), which put them into a row; modeRow() deletes those of
 * the modes not selected. Values picked in a sheet or dialog arrive later, so those callbacks
 * first check that the widget still exists.
 */
#include "ui/entry/RepeatListWidget.h"

#include "core/base/Clock.h"
#include "core/entry/RepeatSummary.h"
#include "core/toolkit/ToastUtil.h"
#include "ui/entry/RepeatDaySelectWidget.h"
#include "ui/shell/IconUtil.h"
#include "ui/toolkit/BottomSheetUtil.h"
#include "ui/toolkit/MySwitch.h"
#include "ui/toolkit/MyToggleSwitch.h"
#include "ui/toolkit/TextButton.h"
#include "ui/toolkit/ToolkitTheme.h"

#include <QBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

namespace tarnwick {

namespace {
using TT = ToolkitTheme;
using RepeatRow = RepeatRuleEditor::Row;

// The surface-coloured veil over a row that does not apply to the current mode; it takes the
// row's taps.
class RowVeil : public QWidget
{
public:
    explicit RowVeil(QWidget *parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("repeatRowVeil"));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // At 0.6 opacity the row stays readable through the veil.
        QPainter(this).fillRect(rect(), TT::color(TT::scheme().surface, 0.6));
    }
    // An accepted event does not travel on to the parent widget. The row's controls are siblings
    // below the veil, so the mouse does not reach them either.
    void mousePressEvent(QMouseEvent *e) override { e->accept(); }
    void mouseReleaseEvent(QMouseEvent *e) override { e->accept(); }
};

// A row that keeps its veil over its whole area.
class VeiledRow : public QWidget
{
public:
    using QWidget::QWidget;
    // Stays null in a row that applies to the current mode. Otherwise it is a child of the row and
    // is deleted with it.
    RowVeil *veil = nullptr;

protected:
    void resizeEvent(QResizeEvent *e) override
    {
        QWidget::resizeEvent(e);
        if (veil) {
            // The veil is not part of the row's layout, so its size has to be set by hand here.
            // Assigning it before the row is first shown is enough, as the first resize then
            // places it.
            veil->setGeometry(rect());
            // Keeps the veil above the controls; below them it would neither cover them nor take
            // their taps.
            veil->raise();
        }
    }
};

QLabel *text(const QString &s, QWidget *parent, double opacity = 1.0)
{
    QLabel *l = TT::label(s, &ThemeData::bodyMedium, [opacity] { return TT::color(TT::data().paint.text, opacity); }, parent);
    l->setWordWrap(false);
    return l;
}

// A small button filled with the primary colour, showing a number or a date.
class SmallButton : public QAbstractButton
{
public:
    SmallButton(const QString &text, QWidget *parent)
        : QAbstractButton(parent)
    {
        setText(text);
        setCursor(Qt::PointingHandCursor);
        setAccessibleName(text);
    }
    QSize sizeHint() const override
    {
        // Measures with the font that paintEvent() draws with, so the text fits. The 16 extra
        // pixels leave 8 on each side, and the minimum of 28 keeps a single digit from making a
        // sliver: a text 40 wide gives 56, one 7 wide gives 28.
        const QFontMetrics fm(TT::font(TT::data().bodySmall));
        return QSize(std::max(28, fm.horizontalAdvance(text()) + 16), fm.height() + 6);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(TT::color(TT::scheme().primary, isDown() ? 0.8 : 1.0));
        p.drawRoundedRect(QRectF(rect()), 6, 6);
        p.setFont(TT::font(TT::data().bodySmall));
        p.setPen(TT::color(TT::scheme().onPrimary));
        p.drawText(rect(), Qt::AlignCenter, text());
    }
};

SmallButton *smallButton(const QString &s, QWidget *parent, const char *name, std::function<void()> onTap)
{
    auto *b = new SmallButton(s, parent);
    b->setObjectName(QString::fromLatin1(name));
    QObject::connect(b, &QAbstractButton::clicked, b, std::move(onTap));
    return b;
}

// Lays the widgets out from left to right and takes them over: the new container becomes their
// parent, so deleting it deletes them. The entries must not be null, as they are used without a
// check.
QWidget *line(QWidget *parent, std::initializer_list<QWidget *> widgets)
{
    auto *w = new QWidget(parent);
    auto *row = new QHBoxLayout(w);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    for (QWidget *child : widgets) {
        child->setParent(w);
        row->addWidget(child);
    }
    return w;
}
} // namespace

RepeatListWidget::RepeatListWidget(
    const TodoRepeatDto &rule, std::function<void(const TodoRepeatDto &)> onChanged, QWidget *parent)
    : QWidget(parent)
    , m_editor(rule)
    , m_onChanged(std::move(onChanged))
{
    setObjectName(QStringLiteral("repeatListWidget"));
    setMinimumWidth(360);
    m_rows = new QVBoxLayout(this);
    m_rows->setContentsMargins(0, 0, 0, 8);
    m_rows->setSpacing(0);
    // Builds the first rows directly, so the callback is not called for the rule passed in.
    rebuild();
}

// Callbacks must change m_editor before calling this, as the report and the new rows both come
// from it. The rebuild also hides the control whose callback is running and marks it for deletion,
// so this call belongs at the end of a callback.
void RepeatListWidget::packTodoRepeatDtoAndReturn()
{
    if (m_onChanged) {
        m_onChanged(m_editor.rule());
    }
    rebuild();
}

// Makes a new switch on each call, since the daily and the Ebbinghaus row each need one; both edit
// the same field of the rule.
QWidget *RepeatListWidget::jumpWeekends()
{
    auto *sw = new MySwitch(m_editor.rule().isJumpWeekends == 1, [this](bool on) {
        m_editor.setJumpWeekends(on);
        packTodoRepeatDtoAndReturn();
    });
    sw->setObjectName(QStringLiteral("jumpWeekends"));
    return line(nullptr, { text(QStringLiteral("跳过双休日"), nullptr, 0.7), sw });
}

// Owns trailing and below from the call on: the selected row adopts them, any other row deletes
// them, and null is fine for both. Callers can thus build the controls without asking for the
// mode. In mode 1, for example, rebuild() makes two weekend switches; row 1 keeps the first and
// row 5 deletes the second.
QWidget *RepeatListWidget::modeRow(qint64 mode, const QString &title, QWidget *trailing, QWidget *below)
{
    const bool selected = m_editor.rule().repeatMode == mode;
    auto *row = new RowButton(this);
    row->setObjectName(QStringLiteral("repeatMode%1").arg(mode));
    row->setAccessibleName(title);
    auto *column = new QVBoxLayout(row);
    column->setContentsMargins(20, 12, 20, 12);
    auto *head = new QHBoxLayout;
    QLabel *label = TT::label(
        title, &ThemeData::titleSmall, [] { return TT::color(TT::data().paint.text); }, row, selected ? 700 : 400);
    // Lets taps on the title through to the row's button.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    head->addWidget(label);
    if (selected) {
        auto *check = new QLabel(row);
        check->setPixmap(IconUtil::pixmap(
            QStringLiteral("check"), TT::color(TT::data().paint.accentIcon), 18, row->devicePixelRatioF()));
        check->setAttribute(Qt::WA_TransparentForMouseEvents);
        head->addWidget(check);
    }
    head->addStretch();
    if (trailing && selected) {
        trailing->setParent(row);
        head->addWidget(trailing);
    } else {
        delete trailing;
    }
    column->addLayout(head);
    if (below && selected) {
        below->setParent(row);
        column->addWidget(below);
    } else {
        delete below;
    }
    // A tap on the row already selected takes the same path: the mode is set again, reported, and
    // the rows are rebuilt.
    connect(row, &QAbstractButton::clicked, this, [this, mode] {
        m_editor.setRepeatMode(mode);
        packTodoRepeatDtoAndReturn();
    });
    return row;
}

// Unlike modeRow(), keeps the controls it is given in any mode; a setting that does not apply is
// covered instead, so its value remains visible.
QWidget *RepeatListWidget::settingRow(RepeatRow which, const QString &title, QWidget *trailing, QWidget *below)
{
    auto *row = new VeiledRow(this);
    auto *column = new QVBoxLayout(row);
    column->setContentsMargins(20, 12, 20, 12);
    auto *head = new QHBoxLayout;
    head->addWidget(TT::label(title, &ThemeData::titleSmall, [] { return TT::color(TT::data().paint.text); }, row));
    head->addStretch();
    if (trailing) {
        trailing->setParent(row);
        head->addWidget(trailing);
    }
    column->addLayout(head);
    if (below) {
        below->setParent(row);
        column->addWidget(below);
    }
    // Only stores the veil; VeiledRow::resizeEvent() gives it its size and puts it on top.
    if (!RepeatRuleEditor::rowEnabled(which, m_editor.rule().repeatMode)) {
        row->veil = new RowVeil(row);
    }
    return row;
}

void RepeatListWidget::rebuild()
{
    while (QLayoutItem *item = m_rows->takeAt(0)) {
        if (item->widget()) {
            // The call often comes from a control inside one of these rows, so the row is hidden
            // now and deleted only once control is back in the event loop.
            item->widget()->hide();
            item->widget()->deleteLater();
        }
        delete item;
    }
    // A snapshot for building the rows. The callbacks below run later and ask m_editor again
    // instead of capturing it, as it may have changed by then.
    const TodoRepeatDto rule = m_editor.rule();
    const auto hint = [](const QString &s) {
        QLabel *l = TT::label(s, &ThemeData::bodySmall, [] { return TT::color(TT::data().paint.text, 0.5); });
        l->setAttribute(Qt::WA_TransparentForMouseEvents);
        return l;
    };

    // The first argument is the repeatMode value: 0 no repeat, 1 daily, 2 weekly, 3 monthly, 4
    // yearly, 5 the Ebbinghaus intervals.
    m_rows->addWidget(modeRow(0, QStringLiteral("不重复"), nullptr, nullptr));
    m_rows->addWidget(modeRow(1, QStringLiteral("每天"), jumpWeekends(),
        hint(QStringLiteral("适合每天都会做的重复时间，例如“背单词”、“跑步”。"))));
    m_rows->addWidget(modeRow(2, QStringLiteral("每周"), nullptr,
        RepeatDaySelectWidget::weeks(rule.selectedWeeks, [this](const QList<qint64> &days) {
            // The selector reports the whole list, but the editor toggles single days, so only the
            // days that differ are toggled. With 1, 3 in the rule and 1, 3, 5 reported, that is
            // day 5 alone. r is a copy, so the toggles do not disturb the comparison.
            TodoRepeatDto r = m_editor.rule();
            for (qint64 d : { 1, 2, 3, 4, 5, 6, 7 }) {
                if (r.selectedWeeks.contains(d) != days.contains(d)) {
                    m_editor.toggleWeekday(d);
                }
            }
            packTodoRepeatDtoAndReturn();
        })));
    m_rows->addWidget(modeRow(3, QStringLiteral("每月"), nullptr,
        RepeatDaySelectWidget::months(rule.selectedMonths, [this](const QList<qint64> &days) {
            const TodoRepeatDto r = m_editor.rule();
            for (qint64 d = 1; d <= 32; ++d) {
                // toggleMonthDay() has to stay behind the &&: it changes the rule and may run only
                // for days that differ. Its result decides whether the message explaining the
                // last-day sign is shown.
                if (r.selectedMonths.contains(d) != days.contains(d) && m_editor.toggleMonthDay(d)) {
                    ToastUtil::showInfo(QStringLiteral("“🔚”代表每月的最后一天"));
                }
            }
            packTodoRepeatDtoAndReturn();
        })));

    auto *yearly = new TextButton(
        RepeatSummary::yearlyDate(rule), [] { return TT::color(TT::data().paint.accentText); },
        &ThemeData::bodyMedium);
    yearly->setObjectName(QStringLiteral("yearlyDate"));
    yearly->setIcon(
        IconUtil::icon(QStringLiteral("calendar_off"), TT::color(TT::data().paint.accentText), 16));
    connect(yearly, &QAbstractButton::clicked, this, [this] {
        // The click connection ends with the widget, but the dialog's answer comes later and could
        // find it gone; self is then null and the date is dropped.
        QPointer<RepeatListWidget> self(this);
        const auto start = m_editor.yearlyPickerStart(Clock::instance().today());
        BottomSheetUtil::showDateSelectDialog(this, false, start, [self](const QDate &date) {
            if (self) {
                self->m_editor.setYearlyDate(date);
                self->packTodoRepeatDtoAndReturn();
            }
        }, start);
    });
    // Values and labels match by position: 0 is the solar calendar, 1 the lunar one.
    auto *lunar = new MyToggleSwitch(MyToggleSwitchSize::small, int(rule.lunarMode), { 0, 1 },
        { QStringLiteral("公历"), QStringLiteral("农历") }, [this](const QVariant &v) {
            m_editor.setLunarMode(v.toInt());
            packTodoRepeatDtoAndReturn();
        });
    lunar->setObjectName(QStringLiteral("lunarMode"));
    // line() makes one container of both controls, so modeRow() can adopt or delete them together.
    m_rows->addWidget(modeRow(4, QStringLiteral("每年"), line(nullptr, { yearly, lunar }), nullptr));
    // A mode row takes a single widget below its title, so the two lines of the hint share a
    // container.
    auto *hints = new QWidget;
    auto *hintColumn = new QVBoxLayout(hints);
    hintColumn->setContentsMargins(0, 0, 0, 0);
    hintColumn->addWidget(hint(QStringLiteral("由德国心理学家艾宾浩斯发现的，")));
    hintColumn->addWidget(hint(QStringLiteral("根据人类遗忘规律制定出的最佳复习时间间隔。")));
    hints->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_rows->addWidget(modeRow(5, QStringLiteral("艾宾浩斯记忆法"), jumpWeekends(), hints));

    m_rows->addWidget(new Divider(this));
    QLabel *other = TT::label(
        QStringLiteral("其它设置"), &ThemeData::bodySmall, [] { return TT::color(TT::data().paint.textVariant); }, this);
    other->setContentsMargins(20, 12, 20, 4);
    m_rows->addWidget(other);

    // 持续时间
    QWidget *endContent = nullptr;
    // Mode 1 shows the number of repeats and mode 2 the end date, each as a button that opens its
    // picker. Any other value shows the text for an endless repeat.
    if (rule.endMode == 1) {
        endContent = line(nullptr, { text(QStringLiteral("重复"), nullptr),
            smallButton(QString::number(rule.endCount), nullptr, "endCount", [this] {
                QPointer<RepeatListWidget> self(this);
                BottomSheetUtil::showTextListBottomSheet(this, RepeatRuleEditor::countTexts(), [self](int i) {
                    if (self) {
                        // The button's text is not changed here; the rebuild makes a new button
                        // with the count now in the rule.
                        self->m_editor.chooseEndCount(i);
                        self->packTodoRepeatDtoAndReturn();
                    }
                });
            }),
            text(QStringLiteral("次"), nullptr) });
    } else if (rule.endMode == 2) {
        endContent = line(nullptr, { text(QStringLiteral("截止到"), nullptr),
            smallButton(RepeatSummary::endDate(rule), nullptr, "endDate", [this] {
                QPointer<RepeatListWidget> self(this);
                // Read at the time of the tap, so the picker opens on what the editor holds then.
                const auto start = m_editor.endDatePickerStart();
                BottomSheetUtil::showDateSelectDialog(this, true, start, [self](const QDate &date) {
                    if (self) {
                        self->m_editor.setEndDate(date);
                        self->packTodoRepeatDtoAndReturn();
                    }
                }, start);
            }) });
    } else {
        endContent = text(QStringLiteral("无限循环，永不停止"), nullptr, 0.7);
    }
    // Switching the mode also swaps the content to its left, as the rebuild runs through the
    // branches above again.
    auto *endToggle = new MyToggleSwitch(MyToggleSwitchSize::small, int(rule.endMode), { 0, 1, 2 },
        { QStringLiteral("永久"), QStringLiteral("次数"), QStringLiteral("日期") }, [this](const QVariant &v) {
            m_editor.setEndMode(v.toInt());
            packTodoRepeatDtoAndReturn();
        });
    endToggle->setObjectName(QStringLiteral("endMode"));
    auto *endLine = new QWidget;
    auto *endRow = new QHBoxLayout(endLine);
    endRow->setContentsMargins(0, 0, 0, 0);
    endRow->addWidget(endContent);
    endRow->addStretch();
    endRow->addWidget(endToggle);
    m_rows->addWidget(settingRow(RepeatRow::duration, QStringLiteral("持续时间"), nullptr, endLine));

    // Shared by the holiday and the make-up workday switch: 0 leaves such days alone, 1 includes
    // them, 2 skips them.
    const QStringList holidayLabels { QStringLiteral("不处理"), QStringLiteral("包含"), QStringLiteral("跳过") };
    auto *festival = new MyToggleSwitch(MyToggleSwitchSize::small, int(rule.festivalMode), { 0, 1, 2 }, holidayLabels,
        [this](const QVariant &v) {
            m_editor.setFestivalMode(v.toInt());
            packTodoRepeatDtoAndReturn();
        });
    festival->setObjectName(QStringLiteral("festivalMode"));
    m_rows->addWidget(settingRow(RepeatRow::festival, QStringLiteral("法定节假日"), festival, nullptr));
    auto *work = new MyToggleSwitch(MyToggleSwitchSize::small, int(rule.workMode), { 0, 1, 2 }, holidayLabels,
        [this](const QVariant &v) {
            m_editor.setWorkMode(v.toInt());
            packTodoRepeatDtoAndReturn();
        });
    work->setObjectName(QStringLiteral("workMode"));
    m_rows->addWidget(settingRow(RepeatRow::work, QStringLiteral("法定调休日"), work, nullptr));

    QWidget *period = nullptr;
    // The choices and the unit depend on the mode, so the control is built only where a period
    // applies. settingRow() makes the same test, so a row without the control is also a veiled
    // one.
    if (RepeatRuleEditor::rowEnabled(RepeatRow::period, rule.repeatMode)) {
        period = line(nullptr, { text(QStringLiteral("每"), nullptr),
            smallButton(QString::number(rule.repeatPeriod), nullptr, "repeatPeriod", [this] {
                QPointer<RepeatListWidget> self(this);
                BottomSheetUtil::showTextListBottomSheet(this,
                    RepeatRuleEditor::periodTexts(m_editor.rule().repeatMode), [self](int i) {
                        if (self) {
                            self->m_editor.choosePeriod(i);
                            self->packTodoRepeatDtoAndReturn();
                        }
                    });
            }),
            text(RepeatSummary::periodUnit(rule.repeatMode), nullptr) });
    }
    m_rows->addWidget(settingRow(RepeatRow::period, QStringLiteral("重复周期"), period, nullptr));
}

} // namespace tarnwick
