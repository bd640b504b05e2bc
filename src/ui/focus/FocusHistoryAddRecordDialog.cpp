/*
 * Builds a form for one focus record and keeps the choices in a single draft, m_draft. The time
 * pickers, the type segments and the task sheet each change the draft through a small method,
 * which then calls follow() to write the whole draft back to the widgets. Saving asks the draft
 * for a result on the chosen day; without one the dialog stays open with an error toast, otherwise
 * the layer is dismissed and the callback gets the result. Both closing paths need m_layer, which
 * show() sets after construction.
 */
#include "ui/focus/FocusHistoryAddRecordDialog.h"

#include "core/base/Clock.h"
#include "core/model/Todo.h"
#include "core/toolkit/ToastUtil.h"
#include "ui/entry/TimeSettingTimePicker.h"
#include "ui/shell/IconUtil.h"
#include "ui/toolkit/BottomSheetUtil.h"
#include "ui/toolkit/DialogUtil.h"
#include "ui/toolkit/ModalHost.h"
#include "ui/toolkit/TextButton.h"
#include "ui/toolkit/ToolkitTheme.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QPushButton>

#include <tuple>

namespace tarnwick {

// `onSaved` must hold a callable, because save() calls it without testing it.
FocusHistoryAddRecordDialog *FocusHistoryAddRecordDialog::show(
    QWidget *context, const QDate &day, OnSaved onSaved)
{
    auto *content = new FocusHistoryAddRecordDialog(day, std::move(onSaved));
    DialogOptions options;
    options.title = QStringLiteral("补录专注记录");
    options.dialogWidth = DialogWidth::medium;
    // The layer exists only once the dialog is shown, so it cannot be a constructor argument.
    // Until this assignment m_layer is null and save() and cancel() skip the dismissal.
    content->m_layer = DialogUtil::showCustomDialog(context, content, options);
    return content;
}

// The draft's first times come from the clock's current time of day; `day` is only displayed here
// and reaches the draft when save() passes it on.
FocusHistoryAddRecordDialog::FocusHistoryAddRecordDialog(const QDate &day, OnSaved onSaved, QWidget *parent)
    : QWidget(parent)
    , m_day(day)
    , m_onSaved(std::move(onSaved))
    , m_draft(FocusHistoryManualRecordDraft::initial(Clock::instance().now().time()))
{
    setObjectName(QStringLiteral("focusHistoryAddDialog"));
    // The colours are functions and not values, so that they can be read again from the theme that
    // is in force.
    const auto muted = [] { return ToolkitTheme::color(ToolkitTheme::data().paint.textVariant); };
    const auto ink = [] { return ToolkitTheme::color(ToolkitTheme::scheme().onSurface); };
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 8, 20, 16);
    column->setSpacing(12);
    column->addWidget(
        ToolkitTheme::label(day.toString(QStringLiteral("yyyy-MM-dd")), &ThemeData::bodySmall, muted, this));

    // The task line.
    auto *taskRow = new QHBoxLayout;
    auto *taskText = new QVBoxLayout;
    taskText->setSpacing(2);
    m_taskTitle = ToolkitTheme::label(QString(), &ThemeData::bodyLarge, ink, this);
    m_taskTitle->setWordWrap(false);
    taskText->addWidget(m_taskTitle);
    taskText->addWidget(
        ToolkitTheme::label(QStringLiteral("可选择已有待办进行关联"), &ThemeData::bodySmall, muted, this));
    taskRow->addLayout(taskText, 1);
    auto *choose = new TextButton(
        QStringLiteral("选择"), [] { return ToolkitTheme::color(ToolkitTheme::data().paint.accentText); },
        &ThemeData::bodyMedium, this);
    choose->setObjectName(QStringLiteral("focusHistoryChooseTask"));
    connect(choose, &TextButton::clicked, this, [this] {
        // The sheet's answer comes later, when this dialog may already be gone. The guarded
        // pointer is null by then and the answer is dropped.
        QPointer<FocusHistoryAddRecordDialog> self(this);
        BottomSheetUtil::showTodoSelectDialog(
            this,
            [self](std::optional<Todo> todo) {
                if (self) {
                    self->chooseTask(todo ? todo->todoIndexId : QString(), todo ? todo->title : QString());
                }
            },
            QStringLiteral("选择关联待办"));
    });
    taskRow->addWidget(choose);
    column->addLayout(taskRow);

    // The two time fields.
    auto *times = new QHBoxLayout;
    times->setSpacing(12);
    // Equal stretch makes the two fields share the row evenly. They get no text, icon or style
    // here; follow() supplies these.
    const auto makeField = [this, times](const QString &name) {
        auto *field = new QPushButton(this);
        field->setObjectName(name);
        field->setCursor(Qt::PointingHandCursor);
        field->setMinimumHeight(52);
        times->addWidget(field, 1);
        return field;
    };
    m_startField = makeField(QStringLiteral("focusHistoryStart"));
    m_endField = makeField(QStringLiteral("focusHistoryEnd"));
    connect(m_startField, &QPushButton::clicked, this, [this] {
        QPointer<FocusHistoryAddRecordDialog> self(this);
        // The draft is read at the click, so the picker opens on the time chosen last and not on
        // the one the dialog started with.
        TimeSettingTimePicker::show(this, m_draft.start, [self](const QTime &t) {
            if (self) {
                self->pickStart(t);
            }
        });
    });
    connect(m_endField, &QPushButton::clicked, this, [this] {
        QPointer<FocusHistoryAddRecordDialog> self(this);
        TimeSettingTimePicker::show(this, m_draft.end, [self](const QTime &t) {
            if (self) {
                self->pickEnd(t);
            }
        });
    });
    column->addLayout(times);

    // The timer type: exactly one segment selected.
    auto *segments = new QHBoxLayout;
    segments->setSpacing(0);
    // A button group is exclusive by default, which keeps one segment checked. The ids 0 and 1
    // must agree with the mapping in the click handler below and with `chosen` in follow().
    auto *group = new QButtonGroup(this);
    const QString labels[2] = { QStringLiteral("番茄钟"), QStringLiteral("正计时") };
    for (int i = 0; i < 2; ++i) {
        m_types[i] = new QPushButton(labels[i], this);
        m_types[i]->setCheckable(true);
        m_types[i]->setCursor(Qt::PointingHandCursor);
        m_types[i]->setMinimumHeight(36);
        group->addButton(m_types[i], i);
        segments->addWidget(m_types[i], 1);
    }
    // idClicked answers clicks only, not setChecked(), so follow() can set the segments without
    // coming back into chooseType().
    connect(group, &QButtonGroup::idClicked, this,
        [this](int id) { chooseType(id == 0 ? TomatoType::tomato : TomatoType::forward); });
    column->addLayout(segments);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *cancelButton = new TextButton(QStringLiteral("取消"), muted, &ThemeData::bodyLarge, this);
    auto *saveButton = new TextButton(
        QStringLiteral("保存"), [] { return ToolkitTheme::color(ToolkitTheme::data().paint.accentText); },
        &ThemeData::bodyLarge, this);
    cancelButton->setObjectName(QStringLiteral("focusHistoryCancel"));
    saveButton->setObjectName(QStringLiteral("focusHistorySave"));
    for (TextButton *b : { cancelButton, saveButton }) {
        b->setPadding(QMargins(16, 8, 16, 8));
        buttons->addWidget(b);
    }
    connect(cancelButton, &TextButton::clicked, this, [this] { cancel(); });
    connect(saveButton, &TextButton::clicked, this, [this] { save(); });
    column->addLayout(buttons);

    // Registered last, because follow() uses the task label, both fields and both segments, which
    // must exist by then.
    ToolkitTheme::follow(this, [this] { follow(); });
}

// Writes the whole draft and the theme's colours into the widgets. Every method here that changes
// the draft ends with this call, so a new widget that shows draft data must be filled here too.
void FocusHistoryAddRecordDialog::follow()
{
    const ColorScheme &s = ToolkitTheme::scheme();
    m_taskTitle->setText(m_draft.todoIndexId ? m_draft.todoTitle : QStringLiteral("未关联任务"));
    const QLocale locale;
    const QString fieldStyle
        = QStringLiteral(
            "QPushButton { border: 1px solid %1; border-radius: 8px; background: transparent; color: %2;"
            " text-align: left; padding: 4px 12px; }")
              .arg(ToolkitTheme::color(s.outline).name(), ToolkitTheme::color(s.onSurface).name());
    const QIcon clock = IconUtil::icon(QStringLiteral("alarm"), ToolkitTheme::color(s.onSurfaceVariant), 20);
    // Each field shows two lines, its label and below it the time in the locale's short format,
    // for example 14:30 where the locale uses 24 hours.
    for (auto [field, label, time] : { std::tuple { m_startField, QStringLiteral("开始时间"), m_draft.start },
             std::tuple { m_endField, QStringLiteral("结束时间"), m_draft.end } }) {
        field->setStyleSheet(fieldStyle);
        field->setIcon(clock);
        field->setText(label + QLatin1Char('\n') + locale.toString(time, QLocale::ShortFormat));
    }
    const int chosen = m_draft.tomatoType == TomatoType::tomato ? 0 : 1;
    for (int i = 0; i < 2; ++i) {
        const bool on = i == chosen;
        // The order of the two calls does not matter: an exclusive group ignores unchecking its
        // checked button. Going from segment 0 to 1, the call for 0 does nothing and the call for
        // 1 then unchecks 0.
        m_types[i]->setChecked(on);
        m_types[i]->setStyleSheet(ToolkitTheme::switchHalfStyleSheet(i == 0, 18, ToolkitTheme::color(s.outline),
            on ? std::optional(ToolkitTheme::color(s.secondaryContainer)) : std::nullopt,
            ToolkitTheme::color(on ? s.onSecondaryContainer : s.onSurface)));
    }
}

// follow() rewrites both fields, so if the draft adjusts the end along with the start, that shows
// as well.
void FocusHistoryAddRecordDialog::pickStart(const QTime &time)
{
    m_draft.pickStart(time);
    follow();
}

void FocusHistoryAddRecordDialog::pickEnd(const QTime &time)
{
    m_draft.pickEnd(time);
    follow();
}

void FocusHistoryAddRecordDialog::chooseType(TomatoType type)
{
    m_draft.tomatoType = type;
    follow();
}

// An empty id clears the link and drops the title with it: an empty id with the title "Read"
// leaves no id and an empty title.
void FocusHistoryAddRecordDialog::chooseTask(const QString &todoIndexId, const QString &title)
{
    m_draft.todoIndexId = todoIndexId.isEmpty() ? std::nullopt : std::optional<QString>(todoIndexId);
    m_draft.todoTitle = todoIndexId.isEmpty() ? QString() : title;
    follow();
}

void FocusHistoryAddRecordDialog::save()
{
    // With no result the method returns before the dismissal, so the dialog stays open with its
    // choices and the user can correct the times.
    const std::optional<FocusHistoryManualRecordResult> result = m_draft.save(m_day);
    if (!result) {
        ToastUtil::showError(QStringLiteral("结束时间必须晚于开始时间"));
        return;
    }
    // Dismissing the layer may destroy this widget and m_onSaved with it. The callback is
    // therefore copied to a local first, and after the dismissal only locals are used.
    const OnSaved onSaved = m_onSaved;
    if (m_layer) {
        m_layer->dismiss();
    }
    onSaved(*result);
}

// The caller is not told of a cancellation; m_onSaved is simply not called.
void FocusHistoryAddRecordDialog::cancel()
{
    if (m_layer) {
        m_layer->dismiss();
    }
}

} // namespace tarnwick
