/*
 * Shows the global settings as labelled rows and saves each change through the
 * GlobalSettingNotifier. The constructor adds the rows, then subscribes follow to the notifier,
 * and follow copies the whole record into the rows. A tap on a row or its switch ends in tapRow,
 * which either flips a stored flag at once or opens a bottom sheet whose choice is saved by index.
 * The page keeps no setting of its own: m_rows holds only the widgets, keyed by the row's label,
 * and the notifier's record is the one source of values.
 */
#include "ui/me/GlobalSettingPage.h"

#include "core/base/ProviderContainer.h"
#include "core/me/GlobalSetting.h"
#include "ui/shell/ThemeController.h"
#include "ui/shell/TrayService.h"
#include "ui/toolkit/BottomSheetUtil.h"
#include "ui/toolkit/MySwitch.h"
#include "ui/toolkit/ToolkitTheme.h"

#include <QBoxLayout>
#include <QLabel>
#include <QSystemTrayIcon>

namespace tarnwick {

namespace {

// These labels are the text on screen, the keys of m_rows and what tapRow compares against, so
// they must stay distinct: two equal labels would share one entry in the map, and only the first
// matching branch would run.
const QString kRowShowRestore = QStringLiteral("完成待办时显示撤销按钮");
const QString kRowShowContent = QStringLiteral("是否显示详情描述");
const QString kRowTitleMaxLine = QStringLiteral("标题最大显示行数");
const QString kRowContentMaxLine = QStringLiteral("详情描述最大显示行数");
const QString kRowToastPosition = QStringLiteral("桌面 Toast 显示位置");
const QString kRowCompleteSound = QStringLiteral("完成任务播放提示音");
const QString kRowCompleteVibrate = QStringLiteral("完成任务震动");
const QString kRowFontFamily = QStringLiteral("字体");
const QString kRowFontSize = QStringLiteral("字号");
const QString kRowOpenTrob = QStringLiteral("显示“三只Trob”页面");
const QString kRowOpenTomato = QStringLiteral("显示“专注”页面");
const QString kRowLaunchAtStartup = QStringLiteral("开机后自动启动");
const QString kRowAutostartShowMode = QStringLiteral("开机自启动时显示方式");
const QString kRowCloseButton = QStringLiteral("点击关闭按钮（X）时");
// Second entry in the sheets of both tray rows, so choosing it saves 1, the value trayModeLabel
// tests for.
const QString kTrayLabel = QStringLiteral("最小化到托盘（后台运行）");

// In this and the next three lists the position is the stored value: the sheets save the chosen
// index and the label methods look it up again. Reordering a list would change the meaning of
// settings already saved. The font lists' positions are also passed to ThemeController for the
// family name and the scale.
const QStringList kLineCountLabels { QStringLiteral("全部显示"), QStringLiteral("1"), QStringLiteral("2"),
    QStringLiteral("3") };
const QStringList kToastPositionLabels { QStringLiteral("左上角"), QStringLiteral("右上角"),
    QStringLiteral("左下角"), QStringLiteral("右下角") };
const QStringList kFontFamilyLabels { QStringLiteral("HarmonyOS Sans"), QStringLiteral("霞鹜文楷"),
    QStringLiteral("荆南麦圆") };
const QStringList kFontSizeLabels { QStringLiteral("超小"), QStringLiteral("小号"), QStringLiteral("标准"),
    QStringLiteral("大号"), QStringLiteral("超大"), QStringLiteral("巨无霸") };

GlobalSettingNotifier &globalSettings()
{
    return globalProviderContainer().read(globalSettingProvider);
}

// A label of a preview sheet: centred, in its own font and size.
QLabel *previewLabel(const QString &text, const QFont &font)
{
    auto *label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    label->setFont(font);
    // Room of 8 pixels above and below the text, but at least 44 in all: a font 20 high gives 44,
    // one 40 high gives 56.
    label->setMinimumHeight(qMax(44, QFontMetrics(font).height() + 16));
    // Lets clicks fall through to whatever holds the label in the sheet, so the label does not
    // take the tap meant for its entry.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

} // namespace

// The range is tested on the 64-bit value before the cast. The other way round, 4294967298 would
// shrink to 2 and pass for a valid choice. 0 and everything outside 1 to 3 read as 全部显示.
QString GlobalSettingPage::lineCountLabel(qint64 value)
{
    return value >= 1 && value <= 3 ? kLineCountLabels.at(static_cast<int>(value)) : kLineCountLabels.at(0);
}

QString GlobalSettingPage::toastPositionLabel(qint64 value)
{
    // Outside 0 to 3 the label is that of position 1, 右上角, not the first one.
    return value >= 0 && value <= 3 ? kToastPositionLabels.at(static_cast<int>(value))
                                    : kToastPositionLabels.at(1);
}

QString GlobalSettingPage::fontFamilyLabel(qint64 value)
{
    return value >= 0 && value <= 2 ? kFontFamilyLabels.at(static_cast<int>(value)) : kFontFamilyLabels.at(0);
}

QString GlobalSettingPage::fontSizeLabel(qint64 value)
{
    // The fallback is position 2, 标准, so an unknown number reads as the normal size.
    return value >= 0 && value <= 5 ? kFontSizeLabels.at(static_cast<int>(value)) : kFontSizeLabels.at(2);
}

// Anything but 1 takes the caller's label, which lets the start-up row and the close-button row
// share this method.
QString GlobalSettingPage::trayModeLabel(qint64 value, const QString &otherLabel)
{
    return value == 1 ? kTrayLabel : otherLabel;
}

bool GlobalSettingPage::hasTray()
{
    const TrayService *tray = TrayService::instance();
    // Until the tray service exists, Qt's own answer stands in for it.
    return tray ? tray->isAvailable() : QSystemTrayIcon::isSystemTrayAvailable();
}

GlobalSettingPage::GlobalSettingPage(QWidget *parent)
    : MeScrollPage(QStringLiteral("GlobalSettingPage"), QStringLiteral("全局设置"), parent)
{
    addSection(QStringLiteral("待办相关设置"));
    addSettingRow(kRowShowRestore, true);
    addSettingRow(kRowShowContent, true);
    addSettingRow(kRowTitleMaxLine, false);
    addSettingRow(kRowContentMaxLine, false);
    addSection(QStringLiteral("通知设置"));
    addSettingRow(kRowToastPosition, false);
    addSettingRow(kRowCompleteSound, true);
    addSettingRow(kRowCompleteVibrate, true);
    addSection(QStringLiteral("字体相关设置"));
    addSettingRow(kRowFontFamily, false);
    addSettingRow(kRowFontSize, false);
    addSection(QStringLiteral("页面相关设置"));
    addSettingRow(kRowOpenTrob, true);
    addSettingRow(kRowOpenTomato, true);
    addSection(QStringLiteral("桌面端设置"));
    addSettingRow(kRowLaunchAtStartup, true);
    addSettingRow(kRowAutostartShowMode, false);
    addSettingRow(kRowCloseButton, false);

    // The rows must all be in m_rows before follow runs, here or from the signal. It uses
    // operator[], which would insert an empty Row for a missing label, and the null pointer in it
    // would then be dereferenced.
    connect(&globalSettings(), &NotifierBase::changed, this, &GlobalSettingPage::follow);
    follow();
}

void GlobalSettingPage::addSettingRow(const QString &label, bool withSwitch)
{
    // Exactly one of the two pointers gets set, and valueOf relies on that to tell a switch row
    // from a choice row.
    Row r;
    QWidget *trailing = nullptr;
    if (withSwitch) {
        // The switch's new position is ignored: tapRow negates the stored value instead, so a tap
        // on the switch and a tap on the row take the same path.
        r.toggle = new MySwitch(false, [this, label](bool) { tapRow(label); });
        trailing = r.toggle;
    } else {
        r.value = valueLabel(QString(), nullptr);
        trailing = r.value;
    }
    addRow(QString(), label, trailing, false, [this, label] { tapRow(label); });
    m_rows.insert(label, r);
}

void GlobalSettingPage::follow()
{
    // A copy of the record, so all rows are filled from one state.
    const GlobalSetting s = globalSettings().value();
    m_rows[kRowShowRestore].toggle->setValue(s.showRestore);
    m_rows[kRowShowContent].toggle->setValue(s.showContent);
    m_rows[kRowTitleMaxLine].value->setText(lineCountLabel(s.titleMaxLine));
    m_rows[kRowContentMaxLine].value->setText(lineCountLabel(s.contentMaxLine));
    m_rows[kRowToastPosition].value->setText(toastPositionLabel(s.toastPosition));
    m_rows[kRowCompleteSound].toggle->setValue(s.completeSound);
    m_rows[kRowCompleteVibrate].toggle->setValue(s.completeVibrate);
    m_rows[kRowFontFamily].value->setText(fontFamilyLabel(s.fontFamily));
    m_rows[kRowFontSize].value->setText(fontSizeLabel(s.fontSize));
    m_rows[kRowOpenTrob].toggle->setValue(s.openTrob);
    m_rows[kRowOpenTomato].toggle->setValue(s.openTomato);
    m_rows[kRowLaunchAtStartup].toggle->setValue(s.desktopLaunchAtStartup);
    // Without a system tray nothing may run out of reach: the close button quits and a start at
    // login opens minimised, whatever is chosen, so the rows say what happens on this desktop.
    const bool tray = hasTray();
    // Only a stored 1 needs the special wording when there is no tray. With 0 stored, 显示主窗口 is
    // already what the row should say. The close-button row below works the same way.
    m_rows[kRowAutostartShowMode].value->setText(tray || s.desktopAutostartShowMode != 1
            ? trayModeLabel(s.desktopAutostartShowMode, QStringLiteral("显示主窗口"))
            : QStringLiteral("最小化启动（此桌面没有系统托盘）"));
    m_rows[kRowCloseButton].value->setText(tray || s.desktopCloseButtonBehavior != 1
            ? trayModeLabel(s.desktopCloseButtonBehavior, QStringLiteral("退出应用"))
            : QStringLiteral("退出应用（此桌面没有系统托盘）"));
}

QString GlobalSettingPage::valueOf(const QString &rowLabel) const
{
    // value() returns a default Row for an unknown label without adding it to the map, and the
    // result is then an empty string.
    const Row r = m_rows.value(rowLabel);
    if (r.toggle) {
        return r.toggle->value() ? QStringLiteral("on") : QStringLiteral("off");
    }
    return r.value ? r.value->text() : QString();
}

// Switch rows save the negated flag straight away, while choice rows only open a sheet and save
// once an entry is picked. An unknown label does nothing. A setting with a new row needs a branch
// here and a line in follow.
void GlobalSettingPage::tapRow(const QString &label)
{
    GlobalSettingNotifier &n = globalSettings();
    const GlobalSetting s = n.value();
    const auto sheet = [this](const QStringList &items, std::function<void(int)> apply) {
        BottomSheetUtil::showTextListBottomSheet(this, items, std::move(apply));
    };
    if (label == kRowShowRestore) {
        n.saveShowRestore(!s.showRestore);
    } else if (label == kRowShowContent) {
        n.saveShowContent(!s.showContent);
    } else if (label == kRowCompleteSound) {
        n.saveCompleteSound(!s.completeSound);
    } else if (label == kRowCompleteVibrate) {
        n.saveCompleteVibrate(!s.completeVibrate);
    } else if (label == kRowOpenTrob) {
        n.saveOpenTrob(!s.openTrob);
    } else if (label == kRowOpenTomato) {
        n.saveOpenTomato(!s.openTomato);
    } else if (label == kRowLaunchAtStartup) {
        // The switch moves at once; the saver puts it back when the system refuses.
        n.saveDesktopLaunchAtStartup(!s.desktopLaunchAtStartup);
    } else if (label == kRowTitleMaxLine) {
        // The index is the value: the entry "2" stands at position 2, so 2 is saved and
        // lineCountLabel(2) shows "2" again. The callback captures nothing and asks for the
        // notifier anew when the choice is made.
        sheet(kLineCountLabels, [](int i) { globalSettings().saveTitleMaxLine(i); });
    } else if (label == kRowContentMaxLine) {
        sheet(kLineCountLabels, [](int i) { globalSettings().saveContentMaxLine(i); });
    } else if (label == kRowToastPosition) {
        sheet(kToastPositionLabels, [](int i) { globalSettings().saveToastPosition(i); });
    } else if (label == kRowAutostartShowMode) {
        // The order matters: the tray entry has to be at index 1, as trayModeLabel reads it back.
        // The close-button sheet below keeps the same order.
        sheet({ QStringLiteral("显示主窗口"), kTrayLabel },
            [](int i) { globalSettings().saveDesktopAutostartShowMode(i); });
    } else if (label == kRowCloseButton) {
        sheet({ QStringLiteral("退出应用"), kTrayLabel },
            [](int i) { globalSettings().saveDesktopCloseButtonBehavior(i); });
    } else if (label == kRowFontFamily) {
        // Each choice is drawn in its own family, so the sheet is a sample of the fonts.
        QList<QWidget *> items;
        const QFont base = ThemeController::instance().font(ToolkitTheme::data().bodyLarge);
        for (int i = 0; i < kFontFamilyLabels.size(); ++i) {
            QFont f = base;
            // Only the family differs from the base font, so the samples can be compared at one
            // size and weight.
            f.setFamily(ThemeController::fontFamilyName(i));
            items.append(previewLabel(kFontFamilyLabels.at(i) + QStringLiteral("（示例文字）"), f));
        }
        BottomSheetUtil::showListBottomSheet(this, items, [](int i) { globalSettings().saveFontFamily(i); });
    } else if (label == kRowFontSize) {
        // Each choice is drawn at its own scale, so the sheet previews the sizes.
        QList<QWidget *> items;
        const TextStyle style = ToolkitTheme::data().bodyLarge;
        for (int i = 0; i < kFontSizeLabels.size(); ++i) {
            // The family in use is kept, so the entries differ in size alone.
            QFont f(ThemeController::instance().fontFamily());
            // The style's size times the scale of this choice, not of the saved one, rounded to
            // whole pixels. A size of 16 at a scale of 1.2 would give 19.2, drawn as 19.
            f.setPixelSize(qRound(style.size * ThemeController::textScaleFactor(i)));
            items.append(previewLabel(kFontSizeLabels.at(i), f));
        }
        BottomSheetUtil::showListBottomSheet(this, items, [](int i) { globalSettings().saveFontSize(i); });
    }
}

} // namespace tarnwick
