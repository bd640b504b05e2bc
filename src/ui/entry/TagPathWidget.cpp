/*
 * Shows the tag list stream as chips. The constructor builds the error label and the wrap layout,
 * then calls rebuild() once itself and again on each change of the stream. rebuild() looks at the
 * error first, then at whether a value exists, and only then replaces the chips. A tag entered in
 * the dialog is not put into the row here; it goes to the tag operations, and the row changes when
 * the stream does.
 */
#include "ui/entry/TagPathWidget.h"

#include "core/base/LogUtil.h"
#include "core/base/ProviderContainer.h"
#include "core/categories/TagListStream.h"
#include "core/categories/TagOperations.h"
#include "ui/entry/TagAddButtonChip.h"
#include "ui/entry/TagPathSubItem.h"
#include "ui/entry/TagWrapLayout.h"
#include "ui/toolkit/DialogUtil.h"
#include "ui/toolkit/ToolkitTheme.h"

#include <QLabel>
#include <QVBoxLayout>

#include <exception>

namespace tarnwick {

namespace {
QCoro::Task<void> addTag(Tag tag)
{
    try {
        co_await globalProviderContainer().read(tagOperationsProvider).add(std::move(tag));
    } catch (const std::exception &e) {
        LogUtil::w(QStringLiteral("adding a tag failed: ") + QString::fromUtf8(e.what()));
    }
}
} // namespace

TagPathWidget::TagPathWidget(bool showAddButton, QWidget *parent)
    : QWidget(parent)
    , m_showAdd(showAddButton)
{
    setObjectName(QStringLiteral("tagPath"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 4, 8, 4);
    column->setSpacing(0);
    m_error = ToolkitTheme::label(QString(), &ThemeData::bodySmall, [] {
        return ToolkitTheme::color(ToolkitTheme::scheme().error);
    });
    m_error->hide();
    column->addWidget(m_error);
    auto *chips = new QWidget(this);
    m_wrap = new TagWrapLayout(8, chips);
    column->addWidget(chips);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    connect(&globalProviderContainer().read(tagListStreamProvider), &TagListStream::changed, this,
        [this] { rebuild(); });
    rebuild();
}

int TagPathWidget::heightForWidth(int width) const
{
    // 24 is the column's left and right margins (16 + 8) and 8 its top and bottom ones (4 + 4), so
    // both must follow setContentsMargins() in the constructor. At a width of 324 the chips are
    // wrapped into 300.
    return m_wrap->heightForWidth(width - 24) + 8 + (m_error->isVisible() ? m_error->sizeHint().height() : 0);
}

void TagPathWidget::rebuild()
{
    const TagListStream &stream = globalProviderContainer().read(tagListStreamProvider);
    if (!stream.error().isEmpty()) {
        m_error->setText(stream.error());
        m_error->show();
        // Returning before the chips are cleared keeps those of the last list below the message.
        return;
    }
    m_error->hide();
    if (!stream.value()) {
        // Still loading: the chips shown stay.
        return;
    }
    // takeAt() hands over only the layout item, so the chip inside it is deleted separately.
    while (QLayoutItem *item = m_wrap->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    QWidget *chips = m_wrap->parentWidget();
    for (const Tag &tag : *stream.value()) {
        m_wrap->addWidget(new TagPathSubItem(tag, chips));
    }
    if (m_showAdd) {
        QPointer<TagPathWidget> self(this);
        m_wrap->addWidget(new TagAddButtonChip(
            [self] {
                if (!self) {
                    return;
                }
                DialogUtil::showEditTagDialog(
                    self, QStringLiteral("请输入标签名称"), {}, [](const Tag &tag) { addTag(tag); },
                    QStringLiteral("添加标签"));
            },
            chips));
    }
    updateGeometry();
}

} // namespace tarnwick
