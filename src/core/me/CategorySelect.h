#pragma once

#include "core/model/CategoryEntity.h"

#include <QList>

namespace tarnwick {

// One ready-made root category that the welcome page of categories offers.
struct CategorySelect
{
    bool selected = false;
    // Complete except for its id, which is made when it is created.
    CategoryEntity category;
    // The icon resource shown on its card.
    QString iconAsset;
    // The English word that ends the new category's id.
    QString key;

    CategorySelect copyWith(bool isSelected) const
    {
        CategorySelect c = *this;
        c.selected = isSelected;
        return c;
    }
    bool operator==(const CategorySelect &) const = default;

    // The eleven offered categories, none marked.
    static const QList<CategorySelect> &offered();
    // "<userId>_<ms>_<ten random characters>_<key>".
    static QString makeIndexId(qint64 userId, qint64 nowMs, const QString &random, const QString &key);
};

} // namespace tarnwick
