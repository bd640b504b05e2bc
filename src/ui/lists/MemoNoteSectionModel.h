#pragma once

#include "core/model/CoreDataType.h"
#include "core/model/TodoWithCategory.h"

#include <QAbstractListModel>

#include <functional>

namespace tarnwick {

// The flat rows of a list made of titled sections of items (memos by day, search hits by type)
// or of one untitled section (the note tab): a title row per titled section, then its items
// when the section is expanded. Each row carries its key (ProxyDropableReorderableListView's
// key role): the section key for a title, the item's todoIndexId for an item.
//
// A new value replaces every row (a model reset); the rows refer into the sections held here.
class MemoNoteSectionModel : public QAbstractListModel
{
    Q_OBJECT
public:
    struct Section
    {
        // The expanded-flag key of the section ("memo_…", "search_…"); empty for an untitled
        // section, which has no title row and is always expanded.
        QString key;
        QString title;
        // What the items are (search sections); the item's own `type` decides how it is drawn.
        CoreDataType type = CoreDataType::todo;
        QList<TodoWithCategory> todos;
    };
    struct Row
    {
        int section = 0;
        // -1 for the title row.
        int index = -1;
    };
    using Expanded = std::function<bool(const QString &key)>;

    explicit MemoNoteSectionModel(QObject *parent = nullptr);

    void setSections(QList<Section> sections);
    // Which titled sections show their items; all when unset.
    void setExpanded(Expanded expanded);
    // Builds the rows again (after an expanded flag changed).
    void refresh();

    const QList<Section> &sections() const { return m_sections; }
    const Row &row(int r) const { return m_rows[r]; }
    const Section &sectionOf(int r) const { return m_sections[m_rows[r].section]; }
    bool isTitle(int r) const { return m_rows[r].index < 0; }
    // The item of an item row; nullptr for a title row or out of range.
    const TodoWithCategory *item(int r) const;
    bool isLastOfSection(int r) const;
    bool isExpanded(const QString &key) const { return key.isEmpty() || !m_expanded || m_expanded(key); }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    QList<Row> buildRows() const;

    QList<Section> m_sections;
    QList<Row> m_rows;
    Expanded m_expanded;
};

} // namespace tarnwick
