/*
 * Shows the list settings as rows of label and value, and changes them by tap. The constructor
 * builds the rows and files each one in m_rows under its label; tapRow gets that label back and
 * either flips a switch setting or opens a sheet or dialog whose answer is saved through the
 * notifier. Nothing here writes a new value to a row directly: the notifier's changed signal runs
 * follow, which rewrites every row from the settings. The static label methods turn stored numbers
 * into texts, for the rows and the sheets alike.
 */
#include "ui/lists/TodoSettingPage.h"

#include "core/base/ProviderContainer.h"
#include "core/lists/NoteListSortMode.h"
#include "core/lists/QuadrantTaskSortMode.h"
#include "core/lists/TodoListSortMode.h"
#include "core/lists/TodoSettingNotifier.h"
#include "core/toolkit/ToastUtil.h"
#include "ui/lists/SettingRows.h"
#include "ui/toolkit/BottomSheetUtil.h"
#include "ui/toolkit/DialogUtil.h"
#include "ui/toolkit/MySwitch.h"
#include "ui/toolkit/ToolkitTheme.h"

#include <QBoxLayout>
#include <QLabel>

namespace tarnwick {

namespace {

// These texts are at once the visible labels, the keys of m_rows and what tapRow compares against,
// so they must differ from one another: a second row with the same text would replace the first in
// the map.
const QString kOrder = QStringLiteral("待办排序方式");
const QString kImportantTop = QStringLiteral("重要待办置顶（仅按时间排序时生效）");
const QString kShowComplete = QStringLiteral("显示已完成待办");
const QString kShowDeprecated = QStringLiteral("显示已放弃待办");
const QString kTimeDisplay = QStringLiteral("时间显示");
const QString kQuadrantOrder = QStringLiteral("四象限列表排序方式");
const QString kImportant = QStringLiteral("什么算重要");
const QString kUrgentDays = QStringLiteral("多少天内算紧急");
const QString kNoteOrder = QStringLiteral("笔记排序方式");

// Looked up at each call, so the callbacks of sheets and dialogs can save without holding the
// page.
TodoSettingNotifier &settings()
{
    return globalProviderContainer().read(todoSettingProvider);
}

} // namespace

QString TodoSettingPage::orderTypeLabel(qint64 value)
{
    switch (todoListSortModeFromValue(value)) {
    case TodoListSortMode::createTimeDesc:
        return QStringLiteral("按创建时间倒序");
    case TodoListSortMode::time:
        return QStringLiteral("按时间排序");
    case TodoListSortMode::priority:
        return QStringLiteral("按优先级排序");
    case TodoListSortMode::createTimeAsc:
        return QStringLiteral("按创建时间正序");
    case TodoListSortMode::titleAz:
        return QStringLiteral("按标题A～Z");
    case TodoListSortMode::manual:
        // Manual leaves the switch for the return below, which also gives the function a result on
        // every path. With no default branch, a compiler that checks switches over enums can point
        // out a mode without a label.
        break;
    }
    return QStringLiteral("手动排序");
}

QString TodoSettingPage::quadrantOrderTypeLabel(qint64 value)
{
    switch (quadrantTaskSortModeFromValue(value)) {
    case QuadrantTaskSortMode::createTimeDesc:
        return QStringLiteral("按创建时间倒序");
    case QuadrantTaskSortMode::time:
        return QStringLiteral("按时间排序");
    case QuadrantTaskSortMode::createTimeAsc:
        return QStringLiteral("按创建时间正序");
    case QuadrantTaskSortMode::titleAz:
        // Here the title order is the one that falls out to the final return, as this enum is
        // handled without a manual mode.
        break;
    }
    return QStringLiteral("按标题A～Z");
}

QString TodoSettingPage::noteOrderTypeLabel(qint64 value)
{
    switch (noteListSortModeFromValue(value)) {
    case NoteListSortMode::updateTimeDesc:
        return QStringLiteral("按更新时间倒序");
    case NoteListSortMode::createTimeAsc:
        return QStringLiteral("按创建时间正序");
    case NoteListSortMode::createTimeDesc:
        return QStringLiteral("按创建时间倒序");
    case NoteListSortMode::titleAz:
        return QStringLiteral("按标题A～Z");
    case NoteListSortMode::manual:
        break;
    }
    return QStringLiteral("手动排序");
}

QString TodoSettingPage::timeDisplayModeLabel(qint64 mode)
{
    // The stored number is used as is, without an enum: 0 and any number outside 1 to 3 read as
    // the adaptive display.
    switch (mode) {
    case 1:
        return QStringLiteral("只显示日期");
    case 2:
        return QStringLiteral("只显示相对天数");
    case 3:
        return QStringLiteral("日期和相对天数都显示");
    default:
        return QStringLiteral("自适应（显示年份时不显示相对天数）");
    }
}

QString TodoSettingPage::importantLevelsLabel(const QList<qint64> &levels)
{
    QStringList labels;
    for (qint64 level : levels) {
        // Levels other than 0 and 1 take the highest label, so 0 and 2 give "不重要、非常重要". The order
        // is that of the list, and an empty list gives an empty text.
        labels.append(level == 0 ? QStringLiteral("不重要") : level == 1 ? QStringLiteral("重要") : QStringLiteral("非常重要"));
    }
    return labels.join(QStringLiteral("、"));
}

TodoSettingPage::TodoSettingPage(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("TodoSettingPage"));
    m_column = SettingRows::setUpPage(this, QStringLiteral("清单设置"));

    addSection(QStringLiteral("待办列表显示"));
    addRow(kOrder, false);
    addRow(kImportantTop, true);
    addRow(kShowComplete, true);
    addRow(kShowDeprecated, true);
    addRow(kTimeDisplay, false);
    addSection(QStringLiteral("四象限显示"));
    addRow(kQuadrantOrder, false);
    addRow(kImportant, false);
    addRow(kUrgentDays, false);
    addSection(QStringLiteral("笔记列表显示"));
    addRow(kNoteOrder, false);
    // The cast is unchecked and relies on the column's layout being a box layout. The stretch has
    // to come after the last row to hold the rows at the top.
    static_cast<QBoxLayout *>(m_column->layout())->addStretch(1);

    connect(&settings(), &NotifierBase::changed, this, &TodoSettingPage::follow);
    // The signal only tells of later changes, so the first values are filled in by hand. This must
    // come after all rows are added, since follow uses the widgets of each of them.
    follow();
}

void TodoSettingPage::addSection(const QString &title)
{
    SettingRows::addSection(m_column, title);
}

void TodoSettingPage::addRow(const QString &label, bool withSwitch)
{
    // The label is captured by value: the tap comes long after the reference passed in here has
    // ended.
    const SettingRows::Row r
        = SettingRows::addRow(m_column, label, withSwitch, [this, label] { tapRow(label); });
    m_rows.insert(label, Row { r.value, r.toggle });
}

void TodoSettingPage::follow()
{
    // One copy serves the whole pass, so all rows show the same state of the settings. Rows added
    // with a switch are reached through toggle, the others through value; swapping the flag in the
    // constructor means changing the line here too.
    const TodoSetting s = settings().value();
    m_rows[kOrder].value->setText(orderTypeLabel(s.orderType));
    m_rows[kImportantTop].toggle->setValue(s.importantTop);
    m_rows[kShowComplete].toggle->setValue(s.showComplete);
    m_rows[kShowDeprecated].toggle->setValue(s.showDeprecated);
    m_rows[kTimeDisplay].value->setText(timeDisplayModeLabel(s.timeDisplayMode));
    m_rows[kQuadrantOrder].value->setText(quadrantOrderTypeLabel(s.quadrantOrderType));
    m_rows[kImportant].value->setText(importantLevelsLabel(s.quadrantImportantLevels));
    m_rows[kUrgentDays].value->setText(QString::number(s.quadrantUrgentDays) + QStringLiteral("天内"));
    m_rows[kNoteOrder].value->setText(noteOrderTypeLabel(s.noteOrderType));
}

// Reads what the row's widget shows, not the stored setting. A label without a row yields a
// default Row, and so an empty text.
QString TodoSettingPage::valueOf(const QString &rowLabel) const
{
    const Row r = m_rows.value(rowLabel);
    if (r.toggle) {
        return r.toggle->value() ? QStringLiteral("on") : QStringLiteral("off");
    }
    return r.value ? r.value->text() : QString();
}

void TodoSettingPage::applyCustomUrgentDays(const QString &text)
{
    bool ok = false;
    // Surrounding spaces are dropped, so " 10 " saves 10. Empty text, letters, a number too large
    // for qint64, 0 and negatives all leave the stored value as it was, without a message.
    const qint64 days = text.trimmed().toLongLong(&ok);
    if (ok && days > 0) {
        settings().saveQuadrantUrgentDays(days);
    }
}

void TodoSettingPage::tapRow(const QString &label)
{
    // A copy taken at the tap: the switches save the opposite of it, and the dialogs start from
    // it.
    const TodoSetting s = settings().value();
    // A sheet of texts whose pick saves the value at the same place.
    const auto sheet = [this](const QStringList &items, std::function<void(int)> apply) {
        BottomSheetUtil::showTextListBottomSheet(this, items, std::move(apply));
    };
    // Generic, so that one helper turns the values of all three sort enums into the number that is
    // stored.
    const auto number = [](auto mode) { return static_cast<qint64>(mode); };
    if (label == kImportantTop) {
        settings().saveImportantTop(!s.importantTop);
    } else if (label == kShowComplete) {
        settings().saveShowComplete(!s.showComplete);
    } else if (label == kShowDeprecated) {
        settings().saveShowDeprecated(!s.showDeprecated);
    } else if (label == kOrder) {
        // The order here is the order in the sheet, independent of the enum's numbers. The texts
        // are built from the same list, so the picked index leads back to its mode: index 2 saves
        // createTimeAsc. The list is captured by copy because the pick may come after this method
        // has returned.
        const QList<qint64> values { number(TodoListSortMode::time), number(TodoListSortMode::priority),
            number(TodoListSortMode::createTimeAsc), number(TodoListSortMode::createTimeDesc),
            number(TodoListSortMode::titleAz), number(TodoListSortMode::manual) };
        QStringList items;
        for (qint64 v : values) {
            items.append(orderTypeLabel(v));
        }
        sheet(items, [values](int i) { settings().saveOrderType(values.value(i)); });
    } else if (label == kTimeDisplay) {
        // Unlike the sort sheets, the picked index itself is stored, so the texts must stay in the
        // order of their numbers, starting at 0.
        sheet({ timeDisplayModeLabel(0), timeDisplayModeLabel(1), timeDisplayModeLabel(2), timeDisplayModeLabel(3) },
            [](int i) { settings().saveTimeDisplayMode(i); });
    } else if (label == kQuadrantOrder) {
        const QList<qint64> values { number(QuadrantTaskSortMode::time), number(QuadrantTaskSortMode::createTimeAsc),
            number(QuadrantTaskSortMode::createTimeDesc), number(QuadrantTaskSortMode::titleAz) };
        QStringList items;
        for (qint64 v : values) {
            items.append(quadrantOrderTypeLabel(v));
        }
        sheet(items, [values](int i) { settings().saveQuadrantOrderType(values.value(i)); });
    } else if (label == kNoteOrder) {
        // Notes have a mode the to-do sheet lacks, by update time, and none by time or priority;
        // index 4 is manual.
        const QList<qint64> values { number(NoteListSortMode::updateTimeDesc), number(NoteListSortMode::createTimeAsc),
            number(NoteListSortMode::createTimeDesc), number(NoteListSortMode::titleAz), number(NoteListSortMode::manual) };
        QStringList items;
        for (qint64 v : values) {
            items.append(noteOrderTypeLabel(v));
        }
        sheet(items, [values](int i) { settings().saveNoteOrderType(values.value(i)); });
    } else if (label == kUrgentDays) {
        const QList<qint64> days { 1, 3, 5, 7, 14, 30 };
        QStringList items;
        for (qint64 d : days) {
            items.append(QString::number(d) + QStringLiteral("天内"));
        }
        // Must stay last: its index is then days.size(), here 6, which is how the callback tells
        // it from the presets.
        items.append(QStringLiteral("自定义天数"));
        // The custom entry needs the page again as parent and receiver of the dialog, and the page
        // may be gone by the time of the pick.
        QPointer<TodoSettingPage> self(this);
        sheet(items, [self, days, s](int i) {
            // A preset is saved without touching the page, so index 3 stores 7 even if the page no
            // longer exists.
            if (i < days.size()) {
                settings().saveQuadrantUrgentDays(days.at(i));
                return;
            }
            if (!self) {
                return;
            }
            TextFieldDialogOptions options;
            options.hint = QStringLiteral("请输入天数");
            options.initText = QString::number(s.quadrantUrgentDays);
            options.inputKind = TextInputKind::number;
            DialogUtil::showTextFieldDialog(self, &TodoSettingPage::applyCustomUrgentDays,
                QStringLiteral("设置紧急天数"), options);
        });
    } else if (label == kImportant) {
        // The dialog works with int and the setting with qint64, hence the conversion on the way
        // in and again on the way out.
        QList<int> levels;
        for (qint64 l : s.quadrantImportantLevels) {
            levels.append(static_cast<int>(l));
        }
        DialogUtil::showImportantLevelsDialog(this, levels, [](const QList<int> &chosen) {
            QList<qint64> out;
            for (int l : chosen) {
                out.append(l);
            }
            // An empty choice is dropped and the former levels stay, so this dialog cannot leave
            // the quadrants without a level that counts as important.
            if (!out.isEmpty()) {
                settings().saveQuadrantImportantLevels(out);
            }
        });
    }
}

} // namespace tarnwick
