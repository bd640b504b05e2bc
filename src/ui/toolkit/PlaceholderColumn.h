#pragma once

#include <QBoxLayout>
#include <QLabel>

namespace tarnwick {

// The column of the empty, error and loading placeholders: a fixed height when given (else all
// the room there is) and free space above and below in the ratio 16 to 18, so that the content
// sits a little above the middle. `centred` gives a label the placeholders' text margins.
class PlaceholderColumn
{
public:
    static QVBoxLayout *begin(QWidget *w, int height);
    static void end(QVBoxLayout *column) { column->addStretch(18); }
    static QLabel *centred(QLabel *label);
};

} // namespace tarnwick
